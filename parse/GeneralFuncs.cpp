#include "parse/GeneralFuncs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/WideCpu.h"
#include "parse/ParsePaths.h"

// On x86-64 with GCC or clang, wider paths for processors with AVX2 or AVX-512, chosen at
// run time.
#if defined(TESSARINE_WIDE_PATHS)
#define TESSARINE_PARSE_AVX2 1
#include <immintrin.h>
#endif

namespace tessarine::GeneralFuncs {
namespace {

using detail::Kind;
using detail::kOther;
using detail::PairByte;
using detail::ParsePath;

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

// The bytes of whole groups, one at a time.
inline void PlainGroups(const char16_t* text, std::uint8_t* out, std::size_t begin, std::size_t end) noexcept {
  for (std::size_t group = begin; group < end; ++group) {
    const char16_t* pair = text + group * 4 + 2;
    out[group] = PairByte(Kind(pair[0]), Kind(pair[1]));
  }
}

#if defined(__SSE2__)
// The whole groups from `group` on in blocks of 16; returns the group after the last block.
inline std::size_t Sse2Groups(const char16_t* text, std::uint8_t* out, std::size_t group,
                              std::size_t wholeGroups) noexcept {
  for (; group + 16 <= wholeGroups; group += 16) {
    if (!SixteenGroups(text + group * 4, out + group)) PlainGroups(text, out, group, group + 16);
  }
  return group;
}
#endif

#if defined(TESSARINE_PARSE_AVX2)
#define TESSARINE_AVX2 __attribute__((target("avx2")))

// DigitPairs for eight groups in two 32-byte loads: each 128-bit half of the result has
// the pairs of groups 0, 1, 4, 5 (low half) or 2, 3, 6, 7 (high half).
TESSARINE_AVX2 inline __m256i DigitPairs8(const char16_t* text) noexcept {
  const __m256i* at = reinterpret_cast<const __m256i*>(text);
  const __m256 a = _mm256_castsi256_ps(_mm256_loadu_si256(at));
  const __m256 b = _mm256_castsi256_ps(_mm256_loadu_si256(at + 1));
  return _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

TESSARINE_AVX2 inline __m256i DigitValues8(__m256i chars, __m256i& valid) noexcept {
  const __m256i digit = _mm256_sub_epi8(chars, _mm256_set1_epi8('0'));
  const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit);
  const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(chars, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
  valid = _mm256_or_si256(isDigit, isLetter);
  return _mm256_or_si256(_mm256_and_si256(isDigit, digit),
                         _mm256_and_si256(isLetter, _mm256_add_epi8(letter, _mm256_set1_epi8(10))));
}

TESSARINE_AVX2 inline __m256i PairBytes8(__m256i values) noexcept {
  const __m256i leading = _mm256_slli_epi16(_mm256_and_si256(values, _mm256_set1_epi16(0xFF)), 4);
  return _mm256_or_si256(leading, _mm256_srli_epi16(values, 8));
}

// SixteenGroups for 32 groups.
TESSARINE_AVX2 inline bool ThirtyTwoGroups(const char16_t* text, std::uint8_t* out) noexcept {
  const __m256i low = _mm256_packus_epi16(DigitPairs8(text), DigitPairs8(text + 32));
  const __m256i high = _mm256_packus_epi16(DigitPairs8(text + 64), DigitPairs8(text + 96));
  __m256i lowValid;
  __m256i highValid;
  const __m256i lowValues = DigitValues8(low, lowValid);
  const __m256i highValues = DigitValues8(high, highValid);
  if (_mm256_movemask_epi8(_mm256_and_si256(lowValid, highValid)) != -1) return false;
  // The packs work in 128-bit halves: the low half holds two-group units 0, 2, 4, 6 (of
  // groups 0..15) then 8, 10, 12, 14 (of groups 16..31), the high half the odd units.
  // Gather the quarters, then interleave the units within each half.
  const __m256i packed = _mm256_packus_epi16(PairBytes8(lowValues), PairBytes8(highValues));
  const __m256i quarters = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
  const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10, 11,
                                         4, 5, 12, 13, 6, 7, 14, 15);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_shuffle_epi8(quarters, order));
  return true;
}

// The whole groups from `group` on in blocks of 32; returns the group after the last block.
TESSARINE_AVX2 std::size_t Avx2Groups(const char16_t* text, std::uint8_t* out, std::size_t group,
                                      std::size_t wholeGroups) noexcept {
  for (; group + 32 <= wholeGroups; group += 32) {
    if (!ThirtyTwoGroups(text + group * 4, out + group)) PlainGroups(text, out, group, group + 32);
  }
  return group;
}

// Whether the processor and the system support AVX2. Set when the program starts; a call
// made earlier, from another file's static initialisation, sees false and takes the SSE2
// path, with the same result.
bool HasAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
const bool kHasAvx2 = HasAvx2();

// What each character below 0x80 is worth as a digit; 0x80 for every other character.
constexpr std::array<std::uint8_t, 128> MakeDigitValues() {
  std::array<std::uint8_t, 128> values{};
  for (std::size_t c = 0; c < 128; ++c) values[c] = detail::kAsciiKinds[c] < 16 ? detail::kAsciiKinds[c] : 0x80;
  return values;
}
alignas(64) constexpr std::array<std::uint8_t, 128> kDigitValues = MakeDigitValues();

// Where the digit pairs of 32 groups lie in two vectors of characters narrowed to bytes.
// Each such vector packs two loads of eight groups; a pack works in 128-bit lanes, so
// lane l of a vector holds groups 2l and 2l + 1 of its first load, then the same two of its
// second. Lane l of the result holds the eight groups of load l (the first vector's two
// loads, then the second's), in order.
constexpr std::array<std::uint8_t, 64> MakeDigitPairOrder() {
  std::array<std::uint8_t, 64> order{};
  for (std::size_t at = 0; at < 64; ++at) {
    const std::size_t load = at / 16;       // the lane of the result
    const std::size_t group = at % 16 / 2;  // within that load
    order[at] =
        static_cast<std::uint8_t>(64 * (load / 2) + 8 * (load % 2) + 16 * (group / 2) + 4 * (group % 2) + 2 + at % 2);
  }
  return order;
}
alignas(64) constexpr std::array<std::uint8_t, 64> kDigitPairOrder = MakeDigitPairOrder();

// The bytes of 64 whole groups, from eight loads of 32 characters (eight groups) each, when
// every digit character in them is a hexadecimal digit; false otherwise.
TESSARINE_WIDE inline bool SixtyFourGroups(const __m512i (&chars)[8], __m512i& bytes) noexcept {
  // Narrowing saturates: a character above 0xFF becomes 0x00 or 0xFF, and neither is a
  // digit. The even loads (groups 0-7, 16-23, 32-39, 48-55) go to one side, the odd ones to
  // the other, so that the last pack, which also works in lanes, leaves the groups in order.
  const __m512i order = _mm512_load_si512(kDigitPairOrder.data());
  const __m512i even =
      _mm512_permutex2var_epi8(_mm512_packus_epi16(chars[0], chars[2]), order, _mm512_packus_epi16(chars[4], chars[6]));
  const __m512i odd =
      _mm512_permutex2var_epi8(_mm512_packus_epi16(chars[1], chars[3]), order, _mm512_packus_epi16(chars[5], chars[7]));
  // The table covers characters below 0x80; the characters' own top bit marks the others.
  const __m512i lowTable = _mm512_load_si512(kDigitValues.data());
  const __m512i highTable = _mm512_load_si512(kDigitValues.data() + 64);
  const __m512i evenValues = _mm512_permutex2var_epi8(lowTable, even, highTable);
  const __m512i oddValues = _mm512_permutex2var_epi8(lowTable, odd, highTable);
  const __m512i any = _mm512_or_si512(_mm512_ternarylogic_epi32(even, odd, evenValues, 0xFE), oddValues);
  if (_mm512_movepi8_mask(any) != 0) return false;
  // Leading digit times 16 plus the next, then the 16-bit sums narrowed to bytes.
  const __m512i weights = _mm512_set1_epi16(0x0110);
  bytes = _mm512_packus_epi16(_mm512_maddubs_epi16(evenValues, weights), _mm512_maddubs_epi16(oddValues, weights));
  return true;
}

// Every whole group: blocks of 64, then the rest in one block whose missing characters
// read as '0' and whose missing groups are not stored.
TESSARINE_WIDE void Avx512Groups(const char16_t* text, std::uint8_t* out, std::size_t wholeGroups) noexcept {
  std::size_t group = 0;
  __m512i chars[8];
  __m512i bytes;
  for (; group + 64 <= wholeGroups; group += 64) {
    const char16_t* block = text + group * 4;
    for (std::size_t i = 0; i < 8; ++i) chars[i] = _mm512_loadu_si512(block + 32 * i);
    if (SixtyFourGroups(chars, bytes)) {
      _mm512_storeu_si512(out + group, bytes);
    } else {
      PlainGroups(text, out, group, group + 64);
    }
  }
  if (group == wholeGroups) return;
  const std::size_t rest = (wholeGroups - group) * 4;  // characters, fewer than 256
  const char16_t* block = text + group * 4;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::size_t count = rest > 32 * i ? std::min<std::size_t>(rest - 32 * i, 32) : 0;
    const __mmask32 present = count == 32 ? ~__mmask32{0} : (__mmask32{1} << count) - 1;
    chars[i] =
        count == 0 ? _mm512_set1_epi16('0') : _mm512_mask_loadu_epi16(_mm512_set1_epi16('0'), present, block + 32 * i);
  }
  if (SixtyFourGroups(chars, bytes)) {
    _mm512_mask_storeu_epi8(out + group, (__mmask64{1} << (wholeGroups - group)) - 1, bytes);
  } else {
    PlainGroups(text, out, group, wholeGroups);
  }
}

// Set at start-up as kHasAvx2 is.
const bool kHasAvx512 = ProcessorRunsWidePaths();
#endif

// The widest path this build and processor have. Before start-up has set it (a call from
// another file's static initialisation) it reads as the plain path, with the same result.
ParsePath WidestPath() noexcept {
#if defined(TESSARINE_PARSE_AVX2)
  if (kHasAvx512) return ParsePath::Avx512;
  if (kHasAvx2) return ParsePath::Avx2;
#endif
#if defined(__SSE2__)
  return ParsePath::Sse2;
#else
  return ParsePath::Plain;
#endif
}
const ParsePath kWidestPath = WidestPath();

}  // namespace

namespace detail {

bool HasParsePath(ParsePath path) noexcept {
  switch (path) {
    case ParsePath::Plain:
      return true;
#if defined(__SSE2__)
    case ParsePath::Sse2:
      return true;
#endif
#if defined(TESSARINE_PARSE_AVX2)
    case ParsePath::Avx2:
      return kHasAvx2;
    case ParsePath::Avx512:
      return kHasAvx512;
#endif
    default:
      return false;
  }
}

ErrorNumber HexTextToBytesBy(ParsePath path, std::u16string_view InputText, ByteArray& bytes) noexcept {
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
  switch (path) {
#if defined(TESSARINE_PARSE_AVX2)
    case ParsePath::Avx512:
      Avx512Groups(text, out, wholeGroups);
      group = wholeGroups;
      break;
    case ParsePath::Avx2:
      group = Avx2Groups(text, out, group, wholeGroups);
      [[fallthrough]];
#endif
#if defined(__SSE2__)
    case ParsePath::Sse2:
      group = Sse2Groups(text, out, group, wholeGroups);
      break;
#endif
    default:
      break;
  }
  PlainGroups(text, out, group, wholeGroups);
  if (groups > wholeGroups) {  // a final group of three characters: its third alone
    out[wholeGroups] = PairByte(Kind(text[wholeGroups * 4 + 2]), kOther);
  }
  std::memset(out + groups, 0, size - groups);
  bytes.SetSize(size);
  return ErrorNumber::None;
}

}  // namespace detail

ErrorNumber HexTextToBytes(std::u16string_view InputText, ByteArray& bytes) noexcept {
  return detail::HexTextToBytesBy(kWidestPath, InputText, bytes);
}

}  // namespace tessarine::GeneralFuncs
