#include "shiftjis/Japanese.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/DbcsBlocks.h"
#include "common/ParsedDecoders.h"
#include "common/Position.h"

namespace tessarine::Japanese {
namespace {

constexpr bool IsLeadByte(std::uint8_t byte) noexcept {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The code of a byte that stands alone (any byte but a lead byte); 0 for the byte 0.
constexpr std::uint16_t SingleByteCode(std::uint8_t byte) noexcept {
  switch (byte) {
    // Three control codes trade places in a cycle.
    case 0x7F:
      return 0x001A;
    case 0x1A:
      return 0x001C;
    case 0x1C:
      return 0x007F;
    default:
      break;
  }
  // Halfwidth katakana 0xA1..0xDF are U+FF61..U+FF9F. Every other byte, 0x80, 0xA0 and
  // 0xFD..0xFF among them, is its own code.
  if (byte >= 0xA1 && byte <= 0xDF) return static_cast<std::uint16_t>(byte + 0xFEC0);
  return byte;
}

// SingleByteCode for every byte, so that the loop reads one cell instead of testing ranges.
constexpr std::array<std::uint16_t, 256> MakeSingleByteCodes() noexcept {
  std::array<std::uint16_t, 256> codes{};
  for (std::size_t byte = 0; byte < codes.size(); ++byte) codes[byte] = SingleByteCode(static_cast<std::uint8_t>(byte));
  return codes;
}
constexpr std::array<std::uint16_t, 256> kSingleByteCodes = MakeSingleByteCodes();

// The same rules for the wide step: leads 0x81..0x9F and 0xE0..0xFC, the halfwidth katakana
// and the three control codes.
constexpr DbcsBlockRules kBlockRules{&CodeTable,
                                     0x81,
                                     0x9F - 0x81 + 1,
                                     0xE0,
                                     0xFC - 0xE0 + 1,
                                     0xA1,
                                     0xDF - 0xA1 + 1,
                                     0xFEC0,
                                     {{0x7F, 0x001A}, {0x1A, 0x001C}, {0x1C, 0x007F}}};
static_assert(WideStepTakes(kBlockRules));

}  // namespace

const DbcsCodeTable& LoadTable() noexcept { return CodeTable; }

namespace {

// The loop itself, for a checked Position or a ParsedPosition and for either kind of sink.
template <class Cursor, class Sink>
ErrorNumber Decode(Cursor position, Sink& entities) noexcept {
  for (;;) {
    if constexpr (requires { position.DecodeBlocks(entities); }) position.DecodeBlocks(entities);
    std::uint8_t byte = 0;
    if (const ErrorNumber error = position.Read(byte); error != ErrorNumber::None) return error;
    std::uint16_t code = 0;
    if (IsLeadByte(byte)) {
      // Every trail 0x40..0xFE is looked up, whatever it would mean on its own; a zero
      // trail means the lead yields nothing.
      if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
      std::uint8_t trail = 0;
      if (const ErrorNumber error = position.Read(trail); error != ErrorNumber::None) return error;
      if (trail != 0) {
        const unsigned trailIndex = static_cast<unsigned>(trail - kFirstTrail);
        if (trailIndex >= kTrailCount) return ErrorNumber::SubscriptOutOfRange;
        code = CodeTable.cells[DbcsCodeTable::Index(unsigned{byte} - kFirstLead, trailIndex)];
      }
    } else {
      code = kSingleByteCodes[byte];
    }
    if (code != 0) entities.Append(code);
    if (const ErrorNumber error = position.Advance(); error != ErrorNumber::None) return error;
    if (code == 0) return ErrorNumber::None;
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

}  // namespace tessarine::Japanese
