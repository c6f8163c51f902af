#include "hangul/DbcsBytesToEntities.h"

#include "common/Position.h"

namespace tessarine {
namespace {

// The loop itself, for a checked Position or a ParsedPosition and for either kind of sink.
template <class Cursor, class Sink>
ErrorNumber Decode(Cursor position, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint,
                   Sink& entities) noexcept {
  for (;;) {
    std::uint8_t byte = 0;
    if (const ErrorNumber error = position.Read(byte); error != ErrorNumber::None) return error;
    std::uint16_t code = byte;
    if (byte == 0xFF) {
      code = byteFFCodePoint;
    } else if (byte > 0x80) {
      // A lead byte: the pair's code comes from the table. The position stays advanced
      // past the lead whatever follows.
      if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
      std::uint8_t trail = 0;
      if (const ErrorNumber error = position.Read(trail); error != ErrorNumber::None) return error;
      if (trail == 0) {
        code = 0;
      } else {
        const unsigned trailIndex = static_cast<unsigned>(trail - kFirstTrail);
        if (trailIndex >= kTrailCount) return ErrorNumber::SubscriptOutOfRange;
        code = table.cells[DbcsCodeTable::Index(unsigned{byte} - kFirstLead, trailIndex)];
      }
    }
    if (code != 0) entities.Append(code);
    if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
    if (code == 0) return ErrorNumber::None;
  }
}

}  // namespace

ErrorNumber DbcsBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint,
                                EntityBuffer& entities) noexcept {
  return Decode(Position(bytes), table, byteFFCodePoint, entities);
}

ErrorNumber DbcsDecodeParsed(const std::uint8_t* bytes, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint,
                             CodePointRun& run) noexcept {
  // A local copy, which the loop keeps in registers.
  CodePointRun local = run;
  const ErrorNumber error = Decode(ParsedPosition(bytes), table, byteFFCodePoint, local);
  run = local;
  return error;
}

}  // namespace tessarine
