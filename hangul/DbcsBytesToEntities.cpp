#include "hangul/DbcsBytesToEntities.h"

#include "common/Position.h"

namespace tessarine {
namespace {

// The loop itself, for a checked Position or a ParsedPosition and for either kind of sink.
template <class Cursor, class Sink>
ErrorNumber Decode(Cursor position, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint,
                   Sink& entities) noexcept {
  for (;;) {
    if constexpr (requires { position.DecodeBlocks(entities); }) position.DecodeBlocks(entities);
    std::uint8_t byte = 0;
    if (const ErrorNumber error = position.Read(byte); error != ErrorNumber::None) return error;
    std::uint16_t code = byte;
    if (const unsigned leadIndex = unsigned{byte} - kFirstLead; leadIndex < kLeadCount) {
      // A lead byte 0x81..0xFE: the pair's code comes from the table. The position stays
      // advanced past the lead whatever follows.
      if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
      std::uint8_t trail = 0;
      if (const ErrorNumber error = position.Read(trail); error != ErrorNumber::None) return error;
      const unsigned trailIndex = unsigned{trail} - kFirstTrail;
      if (trailIndex < kTrailCount) {
        code = table.cells[DbcsCodeTable::Index(leadIndex, trailIndex)];
      } else if (trail == 0) {
        code = 0;
      } else {
        return ErrorNumber::SubscriptOutOfRange;
      }
    } else if (byte == 0xFF) {
      code = byteFFCodePoint;
    }
    // Decoding ends after the byte (or pair) whose code is 0.
    if (code == 0) return position.Advance();
    entities.Append(code);
    if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
  }
}

}  // namespace

ErrorNumber DbcsBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint,
                                EntityBuffer& entities) noexcept {
  return Decode(Position(bytes), table, byteFFCodePoint, entities);
}

ErrorNumber DbcsDecodeParsed(const std::uint8_t* bytes, std::size_t size, const DbcsBlockRules& rules,
                             CodePointRun& run) noexcept {
  return DecodeParsedBytes(bytes, size, rules, run, [&rules](auto position, CodePointRun& local) noexcept {
    return Decode(position, *rules.table, rules.exceptions[0].code, local);
  });
}

}  // namespace tessarine
