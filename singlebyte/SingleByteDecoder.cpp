#include "singlebyte/SingleByteDecoder.h"

#include "common/Position.h"

namespace tessarine {
namespace {

// The loop itself, for a checked Position or a ParsedPosition and for either kind of sink.
template <class Cursor, class Sink>
ErrorNumber Decode(Cursor position, const SingleByteCodeTable& table, SingleByteConstants constants,
                   Sink& entities) noexcept {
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

}  // namespace

ErrorNumber SingleByteBytesToEntities(ByteArrayView bytes, const SingleByteCodeTable& table,
                                      SingleByteConstants constants, EntityBuffer& entities) noexcept {
  return Decode(Position(bytes), table, constants, entities);
}

ErrorNumber SingleByteDecodeParsed(const ByteArray& bytes, const SingleByteCodeTable& table,
                                   SingleByteConstants constants, CodePointRun& run) noexcept {
  return Decode(ParsedPosition(bytes), table, constants, run);
}

}  // namespace tessarine
