// Reading an InputText: four characters per byte, the byte in the third and fourth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/ByteArray.h"
#include "common/Errors.h"

namespace tessarine::GeneralFuncs {

namespace detail {

// How one character of a digit pair reads: 0..15 a hexadecimal digit, kBlank a character
// the number reader drops (space, tab, line feed), kOther anything that ends the number.
inline constexpr std::uint8_t kBlank = 16;
inline constexpr std::uint8_t kOther = 17;

constexpr std::array<std::uint8_t, 128> MakeAsciiKinds() {
  std::array<std::uint8_t, 128> kinds{};
  for (auto& kind : kinds) kind = kOther;
  for (std::size_t c = '0'; c <= '9'; ++c) kinds[c] = static_cast<std::uint8_t>(c - '0');
  for (std::size_t c = 'A'; c <= 'F'; ++c) kinds[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  for (std::size_t c = 'a'; c <= 'f'; ++c) kinds[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  kinds[' '] = kBlank;
  kinds['\t'] = kBlank;
  kinds['\n'] = kBlank;
  return kinds;
}
inline constexpr std::array<std::uint8_t, 128> kAsciiKinds = MakeAsciiKinds();

constexpr std::uint8_t Kind(char16_t c) noexcept { return c < 128 ? kAsciiKinds[c] : kOther; }

// The byte of a digit pair; `fourth` is kOther when the group has no fourth character.
constexpr std::uint8_t PairByte(std::uint8_t third, std::uint8_t fourth) noexcept {
  if (third < 16) return fourth < 16 ? static_cast<std::uint8_t>(third * 16 + fourth) : third;
  if (third == kBlank && fourth < 16) return fourth;
  return 0;
}

}  // namespace detail

// Longest InputText a conversion accepts, in UTF-16 code units.
inline constexpr std::size_t kMaxInputLength = 32766;

// Parses `InputText` into `bytes`: one byte per group of four characters whose third
// character is present, then the closing zeros (two, or three when the length is 2
// modulo 8). A digit pair that is not two hexadecimal digits gives the value of its
// leading digit, or 0. Fails with the overflow error for 32767 characters or more.
ErrorNumber HexTextToBytes(std::u16string_view InputText, ByteArray& bytes) noexcept;

// Elements of the ByteArray made from an InputText of `length` characters (at most 32766).
constexpr std::size_t ByteArraySize(std::size_t length) noexcept {
  // length / 4 + 1, rounded to the nearest integer with ties to even, plus one.
  const std::size_t whole = length / 4 + 1;
  const std::size_t rest = length % 4;
  const std::size_t upper = rest < 2 ? whole : rest > 2 ? whole + 1 : whole + (whole & 1);
  return upper + 1;
}

// The longest InputText that ShortTextToBytes takes, and the bytes it makes of one.
inline constexpr std::size_t kMaxShortInputLength = 8;
inline constexpr std::size_t kMaxShortByteArraySize = ByteArraySize(kMaxShortInputLength);

// HexTextToBytes for an InputText of at most kMaxShortInputLength characters, into plain
// storage of kMaxShortByteArraySize bytes: a small call's bytes without a ByteArray.
// Returns the element count.
inline std::size_t ShortTextToBytes(std::u16string_view InputText, std::uint8_t* out) noexcept {
  const std::size_t length = InputText.size();
  const std::size_t size = ByteArraySize(length);
  for (std::size_t i = 0; i < kMaxShortByteArraySize; ++i) out[i] = 0;
  for (std::size_t group = 0; group * 4 + 2 < length; ++group) {
    const char16_t* pair = InputText.data() + group * 4 + 2;
    out[group] =
        detail::PairByte(detail::Kind(pair[0]), group * 4 + 3 < length ? detail::Kind(pair[1]) : detail::kOther);
  }
  return size;
}

// The byte of an InputText of three to six characters, its one group.
constexpr std::uint8_t OneGroupByte(std::u16string_view InputText) noexcept {
  return detail::PairByte(detail::Kind(InputText[2]),
                          InputText.size() > 3 ? detail::Kind(InputText[3]) : detail::kOther);
}

}  // namespace tessarine::GeneralFuncs
