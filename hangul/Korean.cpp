// Code page 949: the shared double-byte loop over the Korean table; the single byte 0xFF
// stands for U+F8F7.
#include "hangul/Korean.h"

#include "common/ParsedDecoders.h"
#include "hangul/DbcsBytesToEntities.h"

namespace tessarine::Korean {

namespace {
constexpr std::uint16_t kByteFFCodePoint = 0xF8F7;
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

}  // namespace tessarine::Korean
