/*
 * Handles UTF-8 in two ways: one function converts a whole string, and a validator judges bytes
 * that arrive in pieces. The converter builds each value and then checks its range, while the
 * validator keeps no value and narrows the range of the next byte instead. Both must accept the
 * same sequences, because ConvertLines in cli/main.cpp uses the converted text without another
 * check once the validator has passed the line.
 */
#include "cli/Utf.h"

#include <cstdint>

namespace tessarine::cli {

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  const std::size_t size = utf8.size();
  while (i < size) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    std::size_t extra = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up only values past U+10FFFF.
    // They end in the last branch, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, value = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, value = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, value = lead & 0x07u, minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    if (size - i <= extra) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      if ((next & 0xC0u) != 0x80u) return std::nullopt;
      // E4 BD A0 goes from 0x4 to 0x13D to 0x4F60, which is 20320.
      value = (value << 6) | (next & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    if (value >= 0x10000) {
      value -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FFu)));
    } else {
      out.push_back(static_cast<char16_t>(value));
    }
    i += extra + 1;
  }
  return out;
}

void Utf8Validator::Feed(std::string_view bytes) noexcept {
  for (const char c : bytes) {
    if (bad_) return;
    const auto b = static_cast<unsigned char>(c);
    // The pending count and range outlive the call, so a sequence may be split between two pieces.
    if (pending_ > 0) {
      if (b < low_ || b > high_) {
        bad_ = true;
        return;
      }
      // Only the first continuation byte can have a narrowed range; the later ones take the full
      // 0x80 to 0xBF.
      low_ = 0x80;
      high_ = 0xBF;
      --pending_;
      continue;
    }
    if (b < 0x80) continue;
    // The first continuation byte's range rules out overlong forms, surrogates and values
    // past U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      pending_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      pending_ = 2;
      if (b == 0xE0) low_ = 0xA0;
      if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      pending_ = 3;
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;
    } else {
      bad_ = true;
    }
  }
}

}  // namespace tessarine::cli
