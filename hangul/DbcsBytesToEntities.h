// The double-byte decoding procedure that code pages 949 and 950 share.
#pragma once

#include <cstdint>

#include "common/ByteArray.h"
#include "common/CodePointRun.h"
#include "common/CodeTables.h"
#include "common/EntityBuffer.h"
#include "common/Errors.h"

namespace tessarine {

// Bytes 0x00..0x80 are their own code, 0xFF is `byteFFCodePoint`, 0x81..0xFE lead a pair
// looked up in `table`. Stops at the first code 0; a trail 0x01..0x3F or 0xFF is the
// subscript error.
ErrorNumber DbcsBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint,
                                EntityBuffer& entities) noexcept;

// The same for a ByteArray that HexTextToBytes filled, on a conversion's hot path.
ErrorNumber DbcsDecodeParsed(const std::uint8_t* bytes, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint,
                             CodePointRun& run) noexcept;

}  // namespace tessarine
