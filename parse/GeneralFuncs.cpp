#include "parse/GeneralFuncs.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tessarine::GeneralFuncs {
namespace {

// How one character of a digit pair reads: 0..15 a hexadecimal digit, kBlank a character
// the number reader drops (space, tab, line feed), kOther anything that ends the number.
constexpr std::uint8_t kBlank = 16;
constexpr std::uint8_t kOther = 17;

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
constexpr std::array<std::uint8_t, 128> kAsciiKinds = MakeAsciiKinds();

constexpr std::uint8_t Kind(char16_t c) noexcept { return c < 128 ? kAsciiKinds[c] : kOther; }

// The byte of a digit pair; `fourth` is kOther when the group has no fourth character.
constexpr std::uint8_t PairByte(std::uint8_t third, std::uint8_t fourth) noexcept {
  if (third < 16) return fourth < 16 ? static_cast<std::uint8_t>(third * 16 + fourth) : third;
  if (third == kBlank && fourth < 16) return fourth;
  return 0;
}

}  // namespace

ErrorNumber HexTextToBytes(std::u16string_view InputText, ByteArray& bytes) noexcept {
  const std::size_t length = InputText.size();
  // 32768 characters and more do not fit the 16-bit length; 32767 fit, but the position
  // then steps past 32767 after the last group. Either way the call fails.
  if (length > kMaxInputLength) return ErrorNumber::Overflow;

  const std::size_t groups = (length + 1) / 4;  // groups whose third character exists
  const std::size_t size = ByteArraySize(length);
  std::uint8_t* out = bytes.MutableData();
  const char16_t* text = InputText.data();

  const std::size_t wholeGroups = length / 4;
  for (std::size_t group = 0; group < wholeGroups; ++group) {
    const char16_t* pair = text + group * 4 + 2;
    out[group] = PairByte(Kind(pair[0]), Kind(pair[1]));
  }
  if (groups > wholeGroups) {  // a final group of three characters: its third alone
    out[wholeGroups] = PairByte(Kind(text[wholeGroups * 4 + 2]), kOther);
  }
  std::memset(out + groups, 0, size - groups);
  bytes.SetSize(size);
  return ErrorNumber::None;
}

}  // namespace tessarine::GeneralFuncs
