// The double-byte decoding procedure that code pages 949 and 950 share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/ByteArray.h"
#include "common/CodePointRun.h"
#include "common/CodeTables.h"
#include "common/DbcsBlocks.h"
#include "common/EntityBuffer.h"
#include "common/Errors.h"

namespace tessarine {

// Bytes 0x00..0x80 are their own code, 0xFF is `byteFFCodePoint`, 0x81..0xFE lead a pair
// looked up in `table`. Stops at the first code 0; a trail 0x01..0x3F or 0xFF is the
// subscript error.
ErrorNumber DbcsBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint,
                                EntityBuffer& entities) noexcept;

// The rules of the wide step for `table` and `byteFFCodePoint`.
constexpr DbcsBlockRules DbcsBlockRulesFor(const DbcsCodeTable& table, std::uint16_t byteFFCodePoint) noexcept {
  return {&table, kFirstLead, kLeadCount, 0, 0, 0, 0, 0, {{0xFF, byteFFCodePoint}, {0, 0}, {0, 0}}};
}

// The same for `size` bytes that HexTextToBytes or ShortTextToBytes made, on a conversion's
// hot path, with the table and the code of 0xFF from `rules` (made by DbcsBlockRulesFor).
ErrorNumber DbcsDecodeParsed(const std::uint8_t* bytes, std::size_t size, const DbcsBlockRules& rules,
                             CodePointRun& run) noexcept;

}  // namespace tessarine
