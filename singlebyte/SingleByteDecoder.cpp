#include "singlebyte/SingleByteDecoder.h"

#include "common/Position.h"

namespace tessarine {
namespace {

// The loop itself, for a checked Position or a ParsedPosition and for either kind of sink.
template <class Cursor, class Sink>
ErrorNumber Decode(Cursor position, const SingleByteCodes& codes, SingleByteConstants constants,
                   Sink& entities) noexcept {
  std::uint8_t byte = 0;
  for (;;) {
    if (const ErrorNumber error = position.Read(byte); error != ErrorNumber::None) return error;
    const std::uint16_t code = codes[byte];
    if (code == 0) break;
    entities.Append(code);
    if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
  }
  // Decoding stops at `byte`. A byte from the threshold up that lies outside the table's
  // cells is the subscript error (below the lower bound the difference wraps to a large
  // unsigned index); any other stop still steps past the byte.
  const unsigned index = static_cast<unsigned>(byte - constants.lowerBound);
  if (byte >= constants.threshold && index >= constants.length) return ErrorNumber::SubscriptOutOfRange;
  return position.Advance();
}

}  // namespace

ErrorNumber SingleByteBytesToEntities(ByteArrayView bytes, const SingleByteCodes& codes, SingleByteConstants constants,
                                      EntityBuffer& entities) noexcept {
  return Decode(Position(bytes), codes, constants, entities);
}

ErrorNumber SingleByteDecodeParsed(const ByteArray& bytes, const SingleByteCodes& codes, SingleByteConstants constants,
                                   CodePointRun& run) noexcept {
  // A local copy, which the loop keeps in registers.
  CodePointRun local = run;
  const ErrorNumber error = Decode(ParsedPosition(bytes), codes, constants, local);
  run = local;
  return error;
}

}  // namespace tessarine
