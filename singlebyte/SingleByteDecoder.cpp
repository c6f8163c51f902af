#include "singlebyte/SingleByteDecoder.h"

#include "common/Position.h"

namespace tessarine {

ErrorNumber SingleByteBytesToEntities(ByteArrayView bytes, const SingleByteCodeTable& table,
                                      SingleByteConstants constants, EntityBuffer& entities) noexcept {
  Position position(bytes);
  for (;;) {
    std::uint8_t byte = 0;
    if (const ErrorNumber error = position.Read(byte); error != ErrorNumber::None) return error;
    std::uint16_t code = byte;
    if (byte >= constants.threshold) {
      // Below the lower bound the difference wraps to a large unsigned index.
      const unsigned index = static_cast<unsigned>(byte - constants.lowerBound);
      if (index >= constants.length) return ErrorNumber::SubscriptOutOfRange;
      code = table[index];
    }
    if (code != 0) entities.Append(code);
    if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
    if (code == 0) return ErrorNumber::None;
  }
}

}  // namespace tessarine
