// Every code point's reference, worked out ahead: the hot path writes a reference with one
// table read and one store instead of a digit loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessarine {

// The cell of a code point from 1 to 65535: bytes 0..5 hold the decimal digits and the
// closing ';' in ASCII, zero padded; byte 7 holds the length of the whole reference with
// its "&#". Shifted up by 16 bits and given "&#" in the two low bytes, the cell's first
// length bytes are the reference.
constexpr std::uint64_t MakeReferenceCell(std::uint16_t codePoint) noexcept {
  char digits[5] = {};
  std::size_t count = 0;
  unsigned value = codePoint;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::uint64_t cell = 0;
  for (std::size_t i = 0; i < count; ++i) {
    cell |= static_cast<std::uint64_t>(static_cast<unsigned char>(digits[count - 1 - i])) << (8 * i);
  }
  cell |= std::uint64_t{';'} << (8 * count);
  cell |= static_cast<std::uint64_t>(count + 3) << 56;
  return cell;
}

// The cells of all 65536 code points (512 KiB of constant data). Cell 0 is never used.
extern const std::array<std::uint64_t, 65536> kReferenceCells;

// Characters of the reference in `cell`.
constexpr std::size_t CellLength(std::uint64_t cell) noexcept { return static_cast<std::size_t>(cell >> 56); }

// The first eight characters from `cell` in ASCII, low byte first: the reference, then
// zeros when it is shorter than eight.
constexpr std::uint64_t CellText(std::uint64_t cell) noexcept { return (cell << 16) | 0x2326u; }  // "&#"

// Writes the references of all code points (1 to 65535) one after another and returns the
// end. Writes nothing past the last reference, so `out` needs room for exactly their length.
char16_t* WriteReferencesExact(std::span<const std::uint16_t> codePoints, char16_t* out) noexcept;

}  // namespace tessarine
