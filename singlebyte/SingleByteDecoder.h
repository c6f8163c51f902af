// The one decoding loop of the nine single-byte code pages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/ByteArray.h"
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

// Each of the 256 bytes' code under a module's table and constants: the byte itself below
// the threshold, else its cell; 0 where decoding stops (a zero byte or cell, or a byte
// outside the cells, which is the subscript error). Built from the code tables.
using SingleByteCodes = std::array<std::uint16_t, 256>;

constexpr SingleByteCodes MakeSingleByteCodes(const SingleByteCodeTable& table,
                                              SingleByteConstants constants) noexcept {
  SingleByteCodes codes{};
  for (std::size_t byte = 0; byte < codes.size(); ++byte) {
    const std::size_t index = byte - constants.lowerBound;  // wraps below the lower bound
    codes[byte] = byte < constants.threshold ? static_cast<std::uint16_t>(byte)
                  : index < constants.length ? table[index]
                                             : std::uint16_t{0};
  }
  return codes;
}

// How decoding ends at the byte whose code is 0: a byte from the threshold up that lies
// outside the table's cells is the subscript error (below the lower bound the difference
// wraps to a large unsigned index); any other stop is the end of the text.
constexpr ErrorNumber SingleByteStopError(std::uint8_t byte, SingleByteConstants constants) noexcept {
  const unsigned index = static_cast<unsigned>(byte - constants.lowerBound);
  return byte >= constants.threshold && index >= constants.length ? ErrorNumber::SubscriptOutOfRange
                                                                  : ErrorNumber::None;
}

// Decodes bytes through `codes` (made from the table with `constants`), up to the first byte whose code is 0.
ErrorNumber SingleByteBytesToEntities(ByteArrayView bytes, const SingleByteCodes& codes, SingleByteConstants constants,
                                      EntityBuffer& entities) noexcept;

}  // namespace tessarine
