#include "parse/GeneralFuncs.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessarine::GeneralFuncs {
namespace {

using detail::Kind;
using detail::kOther;
using detail::PairByte;

#if defined(__SSE2__)
// The third and fourth characters of four groups (two 16-byte loads each carry two
// groups): 32-bit elements 1 and 3 of each load.
inline __m128i DigitPairs(const char16_t* text) noexcept {
  const __m128i* at = reinterpret_cast<const __m128i*>(text);
  const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(at));
  const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(at + 1));
  return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Digit values of 16 characters narrowed to bytes; `valid` gets 0xFF where a character is
// a hexadecimal digit. Characters past 0x7F narrow to 0x00 or 0xFF, neither a digit.
inline __m128i DigitValues(__m128i chars, __m128i& valid) noexcept {
  const __m128i digit = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  valid = _mm_or_si128(isDigit, isLetter);
  return _mm_or_si128(_mm_and_si128(isDigit, digit), _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
}

// The bytes of 8 digit pairs (16 digit values, leading digit first) in 16-bit elements.
inline __m128i PairBytes(__m128i values) noexcept {
  const __m128i leading = _mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0xFF)), 4);
  return _mm_or_si128(leading, _mm_srli_epi16(values, 8));
}

// The bytes of 16 whole groups when every digit character in them is a hexadecimal digit,
// the common case; false, with nothing written, otherwise.
inline bool SixteenGroups(const char16_t* text, std::uint8_t* out) noexcept {
  const __m128i low = _mm_packus_epi16(DigitPairs(text), DigitPairs(text + 16));
  const __m128i high = _mm_packus_epi16(DigitPairs(text + 32), DigitPairs(text + 48));
  __m128i lowValid;
  __m128i highValid;
  const __m128i lowValues = DigitValues(low, lowValid);
  const __m128i highValues = DigitValues(high, highValid);
  if (_mm_movemask_epi8(_mm_and_si128(lowValid, highValid)) != 0xFFFF) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(PairBytes(lowValues), PairBytes(highValues)));
  return true;
}
#endif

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
  std::size_t group = 0;
#if defined(__SSE2__)
  for (; group + 16 <= wholeGroups; group += 16) {
    if (SixteenGroups(text + group * 4, out + group)) continue;
    for (std::size_t end = group + 16; group < end; ++group) {
      const char16_t* pair = text + group * 4 + 2;
      out[group] = PairByte(Kind(pair[0]), Kind(pair[1]));
    }
    group -= 16;
  }
#endif
  for (; group < wholeGroups; ++group) {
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
