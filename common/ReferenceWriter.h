// The numeric character reference writer: "&#", the code point in decimal, ";".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessarine {

// Characters of the reference of a code point from 1 to 65535: "&#" + digits + ";".
constexpr std::size_t ReferenceLength(std::uint16_t codePoint) noexcept {
  return codePoint < 10 ? 4 : codePoint < 100 ? 5 : codePoint < 1000 ? 6 : codePoint < 10000 ? 7 : 8;
}

// Writes the reference of one code point (1 to 65535) at `out`; returns the end.
template <class Char>
constexpr Char* WriteReference(std::uint16_t codePoint, Char* out) noexcept {
  const std::size_t length = ReferenceLength(codePoint);
  out[0] = static_cast<Char>('&');
  out[1] = static_cast<Char>('#');
  out[length - 1] = static_cast<Char>(';');
  unsigned value = codePoint;
  for (std::size_t i = length - 2; i >= 2; --i) {
    out[i] = static_cast<Char>('0' + value % 10);
    value /= 10;
  }
  return out + length;
}

// Writes the references of all code points one after another; returns the end.
template <class Char>
constexpr Char* WriteReferences(std::span<const std::uint16_t> codePoints, Char* out) noexcept {
  for (const std::uint16_t codePoint : codePoints) {
    out = WriteReference(codePoint, out);
  }
  return out;
}

}  // namespace tessarine
