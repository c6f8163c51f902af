#include "singlebyte/SingleByteModules.h"

namespace tessarine {

#define TESSARINE_BIND_SINGLE_BYTE_MODULE(Module, threshold, lowerBound, length)      \
  namespace Module {                                                                  \
  constinit const SingleByteConstants Constants{threshold, lowerBound, length};       \
  const SingleByteCodeTable& LoadTable() noexcept { return CodeTable; }               \
  ErrorNumber BytesToEntities(ByteArrayView bytes, EntityBuffer& entities) noexcept { \
    return SingleByteBytesToEntities(bytes, ByteCodes, Constants, entities);          \
  }                                                                                   \
  }

// Module, threshold, table lower bound, table length.
TESSARINE_BIND_SINGLE_BYTE_MODULE(Hebrew, 0x80, 0x80, 128)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Arabic, 0x80, 0x80, 128)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Vietnam, 0x80, 0x80, 128)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Greek, 0x80, 0x80, 127)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Turkish, 0x80, 0x80, 128)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Cyrillic, 0x80, 0x80, 128)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Baltic, 0x80, 0x80, 128)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Thai, 0x80, 0x80, 128)
TESSARINE_BIND_SINGLE_BYTE_MODULE(EastEurope, 0x7F, 0xA0, 96)

#undef TESSARINE_BIND_SINGLE_BYTE_MODULE

}  // namespace tessarine
