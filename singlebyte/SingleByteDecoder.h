// The one decoding loop of the nine single-byte code pages.
#pragma once

#include <cstdint>

#include "common/ByteArray.h"
#include "common/CodePointRun.h"
#include "common/CodeTables.h"
#include "common/EntityBuffer.h"
#include "common/Errors.h"

namespace tessarine {

// What sets one single-byte code page apart from another, besides its table content.
struct SingleByteConstants {
  std::uint8_t threshold;   // bytes from here up are looked up; bytes below are their own code
  std::uint8_t lowerBound;  // the byte of the table's first cell
  std::uint8_t length;      // cells in the table; an index at or past it is the subscript error
};

// Decodes bytes through `table` with `constants`, up to the first byte whose code is 0.
ErrorNumber SingleByteBytesToEntities(ByteArrayView bytes, const SingleByteCodeTable& table,
                                      SingleByteConstants constants, EntityBuffer& entities) noexcept;

// The same for a ByteArray that HexTextToBytes filled, on a conversion's hot path.
ErrorNumber SingleByteDecodeParsed(const ByteArray& bytes, const SingleByteCodeTable& table,
                                   SingleByteConstants constants, CodePointRun& run) noexcept;

}  // namespace tessarine
