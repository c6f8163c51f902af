/*
 * Runs two reference converters and writes what they decode as decimal references. Each peer opens
 * its converter in the constructor, closes it in the destructor, and has Decode fill a buffer of
 * the caller's. The count Decode returns is how much of that buffer goes on to
 * WriteReferencesToChars. A converter carries state while it works, so one peer object serves one
 * Decode at a time.
 */
#include "bench/Peers.h"

#include <cerrno>
#include <climits>
#include <stdexcept>
#include <string>

namespace tessarine::bench {

// Decode lets iconv write wchar_t values straight into a char32_t buffer, which needs both types
// to have one size.
static_assert(sizeof(wchar_t) == sizeof(char32_t), "WCHAR_T is UCS-4 on glibc");

char16_t* WriteReferencesToChars(std::span<const char32_t> codePoints, char16_t* out) noexcept {
  for (const char32_t codePoint : codePoints) out = WriteReferenceToChars(codePoint, out);
  return out;
}

char16_t* WriteReferencesToChars(std::span<const char16_t> units, char16_t* out) noexcept {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t codePoint = units[i];
    // The bounds test comes before units[i + 1] is read. A high surrogate at the very end, like
    // any unpaired one, gets a reference to its own value.
    if (codePoint >= 0xD800 && codePoint < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as "&#128512;"; ++i
      // skips the low half.
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++i] - 0xDC00u);
    }
    out = WriteReferenceToChars(codePoint, out);
  }
  return out;
}

IconvPeer::IconvPeer(const char* charset) : descriptor_(iconv_open("WCHAR_T", charset)) {
  if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv has no converter from ") + charset);
  }
}

IconvPeer::~IconvPeer() { iconv_close(descriptor_); }

std::optional<std::size_t> IconvPeer::Decode(std::span<const std::uint8_t> bytes, std::span<char32_t> out) noexcept {
  // iconv takes non-const pointers but does not write the input.
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  std::size_t inLeft = bytes.size();
  char* const outStart = reinterpret_cast<char*>(out.data());
  char* outNext = outStart;
  std::size_t outLeft = out.size_bytes();
  iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  // The error return covers a bad sequence, an input that ends inside a character and a full
  // output buffer.
  if (iconv(descriptor_, &in, &inLeft, &outNext, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
  // Stateful converters (glibc's CP1255 and CP1258 compose) hold back the last character.
  if (iconv(descriptor_, nullptr, nullptr, &outNext, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
  return static_cast<std::size_t>(outNext - outStart) / sizeof(char32_t);
}

IcuPeer::IcuPeer(const char* converterName) {
  UErrorCode status = U_ZERO_ERROR;
  converter_ = ucnv_open(converterName, &status);
  if (U_SUCCESS(status)) {
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  if (U_FAILURE(status)) {
    // No destructor runs for an object whose constructor throws, so the converter is closed here.
    if (converter_ != nullptr) ucnv_close(converter_);
    throw std::runtime_error(std::string("ICU has no converter ") + converterName + ": " + u_errorName(status));
  }
}

IcuPeer::~IcuPeer() { ucnv_close(converter_); }

std::optional<std::size_t> IcuPeer::Decode(std::span<const std::uint8_t> bytes, std::span<char16_t> out) noexcept {
  // ICU takes lengths as int32_t. A larger size could turn negative in the casts below, and -1
  // tells ICU that the source is zero-terminated.
  if (bytes.size() > INT32_MAX || out.size() > INT32_MAX) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // ucnv_toUChars resets the converter itself before it converts.
  const std::int32_t length =
      ucnv_toUChars(converter_, out.data(), static_cast<std::int32_t>(out.size()),
                    reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()), &status);
  // A result that fills the buffer exactly (no room for a closing 0) is still whole.
  if (U_FAILURE(status)) return std::nullopt;
  return static_cast<std::size_t>(length);
}

}  // namespace tessarine::bench
