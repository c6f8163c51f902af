#include "gbk/Chinese.h"

#include "common/DbcsBlocks.h"
#include "common/ParsedDecoders.h"
#include "common/Position.h"

namespace tessarine::Chinese {
namespace {

constexpr std::uint16_t kEuroSign = 0x20AC;         // the single byte 0x80
constexpr std::uint16_t kByteFFCodePoint = 0xF8F5;  // the single byte 0xFF

// The same rules for the wide step: leads 0x81..0xFE, and the single bytes 0x80 and 0xFF.
constexpr DbcsBlockRules kBlockRules{
    &CodeTable, kFirstLead, kLeadCount, 0, 0, 0, 0, 0, {{0x80, kEuroSign}, {0xFF, kByteFFCodePoint}, {0, 0}}};
static_assert(WideStepTakes(kBlockRules));

}  // namespace

const DbcsCodeTable& LoadTable() noexcept { return CodeTable; }

// Code page 936 lets no byte run fail the conversion. The text ends without error at a
// zero byte, a lead byte followed by a zero and a pair whose cell is 0 (trail 0x7F), and
// also where a read or an advance of the position fails (a run without its closing zeros,
// or one that reaches position 32767): the references made up to there are the text.
namespace {

// The loop itself, for a checked Position or a ParsedPosition and for either kind of sink.
template <class Cursor, class Sink>
ErrorNumber Decode(Cursor position, Sink& entities) noexcept {
  constexpr ErrorNumber kEnd = ErrorNumber::None;
  for (;;) {
    if constexpr (requires { position.DecodeBlocks(entities); }) position.DecodeBlocks(entities);
    std::uint8_t byte = 0;
    if (position.Read(byte) != ErrorNumber::None) return kEnd;
    std::uint16_t code = byte;
    if (const unsigned leadIndex = unsigned{byte} - kFirstLead; leadIndex < kLeadCount) {
      // A lead byte 0x81..0xFE: every byte 0x40..0xFE after it is its trail, whatever it
      // would be on its own.
      if (position.Advance() != ErrorNumber::None) return kEnd;
      std::uint8_t trail = 0;
      if (position.Read(trail) != ErrorNumber::None) return kEnd;
      const unsigned trailIndex = unsigned{trail} - kFirstTrail;
      if (trailIndex >= kTrailCount) {
        if (trail == 0) return kEnd;
        // A trail 0x01..0x3F or 0xFF has no cell: the pair is dropped and decoding goes
        // on with the byte after it.
        if (position.Advance() != ErrorNumber::None) return kEnd;
        continue;
      }
      code = CodeTable.cells[DbcsCodeTable::Index(leadIndex, trailIndex)];
    } else if (byte == 0x80) {
      code = kEuroSign;
    } else if (byte == 0xFF) {
      code = kByteFFCodePoint;
    }
    if (code == 0) return kEnd;
    entities.Append(code);
    if (position.Advance() != ErrorNumber::None) return kEnd;
  }
}

}  // namespace

ErrorNumber BytesToEntities(ByteArrayView bytes, EntityBuffer& entities) noexcept {
  return Decode(Position(bytes), entities);
}

ErrorNumber DecodeParsed(const std::uint8_t* bytes, std::size_t size, CodePointRun& run) noexcept {
  return DecodeParsedBytes(bytes, size, kBlockRules, run,
                           [](auto position, CodePointRun& local) noexcept { return Decode(position, local); });
}

}  // namespace tessarine::Chinese
