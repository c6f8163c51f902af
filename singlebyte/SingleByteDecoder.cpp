#include "singlebyte/SingleByteDecoder.h"

#include "common/Position.h"

namespace tessarine {

ErrorNumber SingleByteBytesToEntities(ByteArrayView bytes, const SingleByteCodes& codes, SingleByteConstants constants,
                                      EntityBuffer& entities) noexcept {
  Position position(bytes);
  std::uint8_t byte = 0;
  for (;;) {
    if (const ErrorNumber error = position.Read(byte); error != ErrorNumber::None) return error;
    const std::uint16_t code = codes[byte];
    if (code == 0) break;
    entities.Append(code);
    if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
  }
  // Decoding stops at `byte`; a stop that is no error still steps past the byte.
  if (const ErrorNumber error = SingleByteStopError(byte, constants); error != ErrorNumber::None) return error;
  return position.Advance();
}

}  // namespace tessarine
