// Every code point's reference, worked out ahead: the hot path writes a reference with one
// table read and one store instead of a digit loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/ReferenceWriter.h"

namespace tessarine {

// The cell of a code point from 1 to 65535: its reference "&#", digits, ";" in ASCII, low
// byte first, zero padded to eight bytes.
constexpr std::uint64_t MakeReferenceCell(std::uint16_t codePoint) noexcept {
  char text[8] = {};
  WriteReference(codePoint, text);
  std::uint64_t cell = 0;
  for (std::size_t i = 0; i < 8; ++i) cell |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  return cell;
}

// The cells of all 65536 code points (512 KiB of constant data) and the lengths of their
// references (64 KiB). Cell 0 is never used.
extern const std::array<std::uint64_t, 65536> kReferenceCells;
extern const std::array<std::uint8_t, 65536> kReferenceLengths;

// Writes the references of all code points (1 to 65535) one after another and returns the
// end. Writes nothing past the last reference, so `out` needs room for exactly their length.
char16_t* WriteReferencesExact(std::span<const std::uint16_t> codePoints, char16_t* out) noexcept;

}  // namespace tessarine
