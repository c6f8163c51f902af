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
    // Below the lower bound the difference wraps to a large unsigned index. Text mixes
    // bytes below and above the threshold, so the code is chosen without a branch; the
    // read of the cell is kept inside the table whatever the byte.
    const unsigned index = static_cast<unsigned>(byte - constants.lowerBound);
    const bool lookedUp = byte >= constants.threshold;
    if (lookedUp && index >= constants.length) return ErrorNumber::SubscriptOutOfRange;
    const std::uint16_t cell = table[index % table.size()];
    const std::uint16_t code = lookedUp ? cell : byte;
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
  // A local copy, which the loop keeps in registers.
  CodePointRun local = run;
  const ErrorNumber error = Decode(ParsedPosition(bytes), table, constants, local);
  run = local;
  return error;
}

}  // namespace tessarine
