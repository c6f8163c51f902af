// The nine single-byte code page modules. Each binds its constant CodeTable and its
// decoder constants to the shared single-byte loop.
#pragma once

#include "common/ByteArray.h"
#include "common/CodeTables.h"
#include "common/EntityBuffer.h"
#include "common/Errors.h"
#include "singlebyte/SingleByteDecoder.h"
#include "singlebyte/SingleByteReferences.h"

#define TESSARINE_SINGLE_BYTE_MODULE(Module, threshold, lowerBound, length)          \
  namespace Module {                                                                 \
  extern const SingleByteCodeTable CodeTable;                                        \
  inline constexpr SingleByteConstants Constants{threshold, lowerBound, length};     \
  /* The byte codes that CodeTable and Constants give; what the decoder reads. */    \
  extern const SingleByteCodes ByteCodes;                                            \
  /* The table is constant data built once; loading hands it out. */                 \
  const SingleByteCodeTable& LoadTable() noexcept;                                   \
  ErrorNumber BytesToEntities(ByteArrayView bytes, EntityBuffer& entities) noexcept; \
  /* Each byte's finished reference, from ByteCodes; what a conversion writes. */    \
  extern const SingleByteReferences References;                                      \
  }

namespace tessarine {
// Module, threshold, table lower bound, table length.
TESSARINE_SINGLE_BYTE_MODULE(Hebrew, 0x80, 0x80, 128)     // code page 1255
TESSARINE_SINGLE_BYTE_MODULE(Arabic, 0x80, 0x80, 128)     // code page 1256
TESSARINE_SINGLE_BYTE_MODULE(Vietnam, 0x80, 0x80, 128)    // code page 1258
TESSARINE_SINGLE_BYTE_MODULE(Greek, 0x80, 0x80, 127)      // code page 1253
TESSARINE_SINGLE_BYTE_MODULE(Turkish, 0x80, 0x80, 128)    // code page 1254
TESSARINE_SINGLE_BYTE_MODULE(Cyrillic, 0x80, 0x80, 128)   // code page 1251
TESSARINE_SINGLE_BYTE_MODULE(Baltic, 0x80, 0x80, 128)     // code page 1257
TESSARINE_SINGLE_BYTE_MODULE(Thai, 0x80, 0x80, 128)       // code page 874
TESSARINE_SINGLE_BYTE_MODULE(EastEurope, 0x7F, 0xA0, 96)  // code page 1250, with the values of ISO 8859-2
}  // namespace tessarine

#undef TESSARINE_SINGLE_BYTE_MODULE
