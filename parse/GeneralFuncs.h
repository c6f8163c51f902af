// Reading an InputText: four characters per byte, the byte in the third and fourth.
#pragma once

#include <string_view>

#include "common/ByteArray.h"
#include "common/Errors.h"

namespace tessarine::GeneralFuncs {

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

}  // namespace tessarine::GeneralFuncs
