/*
 * Gives each single-byte code page its two entry points: one hands out the table, the other runs
 * the shared loop.
 */
#include "singlebyte/SingleByteModules.h"

namespace tessarine {

// The unqualified CodeTable, ByteCodes and Constants resolve to the namespace being reopened, so
// the header must declare them first.
#define TESSARINE_BIND_SINGLE_BYTE_MODULE(Module)                                     \
  namespace Module {                                                                  \
  const SingleByteCodeTable& LoadTable() noexcept { return CodeTable; }               \
  ErrorNumber BytesToEntities(ByteArrayView bytes, EntityBuffer& entities) noexcept { \
    return SingleByteBytesToEntities(bytes, ByteCodes, Constants, entities);          \
  }                                                                                   \
  }

// Constants also classify a stop: Greek's 0xFF gives index 127, not below length 127, hence
// SubscriptOutOfRange.
TESSARINE_BIND_SINGLE_BYTE_MODULE(Hebrew)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Arabic)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Vietnam)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Greek)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Turkish)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Cyrillic)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Baltic)
TESSARINE_BIND_SINGLE_BYTE_MODULE(Thai)
TESSARINE_BIND_SINGLE_BYTE_MODULE(EastEurope)

#undef TESSARINE_BIND_SINGLE_BYTE_MODULE

}  // namespace tessarine
