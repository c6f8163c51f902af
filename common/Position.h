// The checked 16-bit arithmetic every decoder and the parser share.
//
// Positions and counters are signed 16-bit integers: an advance past 32767 is the
// overflow error, and a read outside the bytes is the subscript error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "common/ByteArray.h"
#include "common/Errors.h"

namespace tessarine {

// a + b in signed 16-bit arithmetic; false when the sum leaves the range.
[[nodiscard]] constexpr bool CheckedAdd16(std::int16_t a, std::int16_t b, std::int16_t& sum) noexcept {
  const int wide = int{a} + int{b};
  if (wide > std::numeric_limits<std::int16_t>::max() || wide < std::numeric_limits<std::int16_t>::min()) {
    return false;
  }
  sum = static_cast<std::int16_t>(wide);
  return true;
}

// A decoder's read position in its ByteArray, starting at 0.
class Position {
 public:
  explicit constexpr Position(ByteArrayView bytes) noexcept : bytes_(bytes) {}

  // The byte at the position, or the subscript error when the position lies outside.
  [[nodiscard]] constexpr ErrorNumber Read(std::uint8_t& byte) const noexcept {
    if (static_cast<std::size_t>(static_cast<std::uint16_t>(value_)) >= bytes_.size()) {
      return ErrorNumber::SubscriptOutOfRange;
    }
    byte = bytes_[static_cast<std::size_t>(value_)];
    return ErrorNumber::None;
  }

  // One step on; the overflow error when the position is already 32767.
  [[nodiscard]] constexpr ErrorNumber Advance() noexcept {
    return CheckedAdd16(value_, 1, value_) ? ErrorNumber::None : ErrorNumber::Overflow;
  }

  constexpr std::int16_t Value() const noexcept { return value_; }

 private:
  ByteArrayView bytes_;
  std::int16_t value_ = 0;
};

// The read position in bytes that HexTextToBytes (or ShortTextToBytes) made: at most
// ByteArray::kCapacity bytes (far below 32767), closed by at least two zeros. Every decoder
// stops at a zero byte at the latest and reads at most one byte past its lead, so with these
// bytes no read leaves them and no advance overflows: the same steps as Position, without
// their tests.
class ParsedPosition {
 public:
  explicit ParsedPosition(const std::uint8_t* bytes) noexcept : at_(bytes) {}

  [[nodiscard]] constexpr ErrorNumber Read(std::uint8_t& byte) const noexcept {
    byte = *at_;
    return ErrorNumber::None;
  }
  [[nodiscard]] constexpr ErrorNumber Advance() noexcept {
    ++at_;
    return ErrorNumber::None;
  }

 protected:
  const std::uint8_t* at_;
};

}  // namespace tessarine
