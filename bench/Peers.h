// The two peers Tessarine is measured against: glibc iconv and ICU decode the same code
// page bytes, and one reference writer built on std::to_chars turns what they decode into
// the same text. The peers start from the bytes, so no hex text is parsed on their side.
#pragma once

#include <iconv.h>
#include <unicode/ucnv.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tessarine::bench {

// Writes "&#", the code point in decimal, ";" at `out`; returns the end.
inline char16_t* WriteReferenceToChars(char32_t codePoint, char16_t* out) noexcept {
  char digits[8];  // U+10FFFF has 7 digits
  const char* const end = std::to_chars(digits, digits + sizeof digits, std::uint32_t{codePoint}).ptr;
  *out++ = u'&';
  *out++ = u'#';
  for (const char* digit = digits; digit != end; ++digit) *out++ = static_cast<char16_t>(*digit);
  *out++ = u';';
  return out;
}

// The longest reference a code point can take ("&#1114111;").
inline constexpr std::size_t kMaxReferenceLength = 10;

char16_t* WriteReferencesToChars(std::span<const char32_t> codePoints, char16_t* out) noexcept;
// UTF-16 in: a surrogate pair is one code point and one reference.
char16_t* WriteReferencesToChars(std::span<const char16_t> units, char16_t* out) noexcept;

// glibc iconv from the code page to UCS-4 in native order (WCHAR_T, glibc's internal form,
// the cheapest target it has). One descriptor, opened once and reset for every call.
class IconvPeer {
 public:
  explicit IconvPeer(const char* charset);  // throws std::runtime_error when glibc lacks it
  ~IconvPeer();
  IconvPeer(const IconvPeer&) = delete;
  IconvPeer& operator=(const IconvPeer&) = delete;

  // Decodes all of `bytes`; the count of code points, or nothing when iconv stops early.
  std::optional<std::size_t> Decode(std::span<const std::uint8_t> bytes, std::span<char32_t> out) noexcept;

 private:
  iconv_t descriptor_;
};

// ICU's ucnv_toUChars from the code page to UTF-16, with a converter opened once. A byte
// sequence the code page lacks stops it with an error instead of a substitute character.
class IcuPeer {
 public:
  explicit IcuPeer(const char* converterName);  // throws std::runtime_error when ICU lacks it
  ~IcuPeer();
  IcuPeer(const IcuPeer&) = delete;
  IcuPeer& operator=(const IcuPeer&) = delete;

  // Decodes all of `bytes`; the count of UTF-16 units, or nothing on an error.
  std::optional<std::size_t> Decode(std::span<const std::uint8_t> bytes, std::span<char16_t> out) noexcept;

 private:
  UConverter* converter_ = nullptr;
};

}  // namespace tessarine::bench
