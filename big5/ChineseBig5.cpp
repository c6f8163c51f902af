#include "big5/ChineseBig5.h"

#include <cstdint>

#include "common/ParsedDecoders.h"
#include "hangul/DbcsBytesToEntities.h"

namespace tessarine::ChineseBig5 {
namespace {

// Byte 0xFF alone stands for U+F8F8, a private use code point that no pair maps to.
constexpr std::uint16_t kByteFFCodePoint = 0xF8F8;
constexpr DbcsBlockRules kBlockRules = DbcsBlockRulesFor(CodeTable, kByteFFCodePoint);
static_assert(WideStepTakes(kBlockRules));

}  // namespace

const DbcsCodeTable& LoadTable() noexcept { return CodeTable; }

ErrorNumber BytesToEntities(ByteArrayView bytes, EntityBuffer& entities) noexcept {
  return DbcsBytesToEntities(bytes, LoadTable(), kByteFFCodePoint, entities);
}

ErrorNumber DecodeParsed(const std::uint8_t* bytes, std::size_t size, CodePointRun& run) noexcept {
  return DbcsDecodeParsed(bytes, size, kBlockRules, run);
}

}  // namespace tessarine::ChineseBig5
