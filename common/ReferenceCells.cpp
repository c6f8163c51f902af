#include "common/ReferenceCells.h"

#include "common/DbcsBlocks.h"
#include "common/ReferenceWriter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// On x86-64 with GCC or clang, an AVX-512 path (BW, VBMI) for long runs, taken where
// the double-byte pages' wide paths are on.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSARINE_REFERENCES_WIDE 1
#if !defined(__clang__)
// GCC 12 takes the intrinsics' own undefined start values for uninitialised reads.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#endif

namespace tessarine {
namespace {

// Both tables are built from the code point with its last digit dropped, in a few steps per
// code point (through plain pointers, no calls), which keeps their constant evaluation
// within every compiler's step limit.
constexpr std::array<std::uint8_t, 65536> MakeReferenceLengths() noexcept {
  std::array<std::uint8_t, 65536> table{};
  std::uint8_t* const lengths = table.data();
  for (std::size_t codePoint = 1; codePoint < 65536; ++codePoint) {
    lengths[codePoint] = static_cast<std::uint8_t>(codePoint < 10 ? 4 : lengths[codePoint / 10] + 1);
  }
  return table;
}

// A code point's cell is the cell of the code point without its last digit, with that
// digit in place of the ";" and the ";" after it.
constexpr std::array<std::uint64_t, 65536> MakeReferenceCells() noexcept {
  std::array<std::uint64_t, 65536> table{};
  std::uint64_t* const cells = table.data();
  cells[0] = std::uint64_t{'&'} | std::uint64_t{'#'} << 8;  // the head of the one-digit cells, then unused
  for (std::size_t codePoint = 1; codePoint < 65536; ++codePoint) {
    // Where the last digit goes: after "&#" and the digits before it.
    const std::size_t digitAt =
        1 + std::size_t{codePoint >= 10} + (codePoint >= 100) + (codePoint >= 1000) + (codePoint >= 10000) + 1;
    const std::uint64_t head = cells[codePoint / 10] & ~(std::uint64_t{0xFF} << (8 * digitAt));
    cells[codePoint] = head | static_cast<std::uint64_t>('0' + codePoint % 10) << (8 * digitAt) |
                       std::uint64_t{';'} << (8 * (digitAt + 1));
  }
  cells[0] = 0;
  return table;
}

// Writes the reference of `codePoint` exactly.
inline char16_t* WriteExact(std::uint16_t codePoint, char16_t* out) noexcept {
  const std::size_t length = kReferenceLengths[codePoint];
  const std::uint64_t cell = kReferenceCells[codePoint];
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>((cell >> (8 * i)) & 0xFF);
  return out + length;
}

// Writes the eight characters of the cell of `codePoint`, its reference and what follows
// it, which the next reference overwrites: the caller makes sure eight characters fit.
inline char16_t* WriteWide(std::uint16_t codePoint, char16_t* out) noexcept {
#if defined(__SSE2__)
  const __m128i cell = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kReferenceCells[codePoint]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(cell, _mm_setzero_si128()));
#else
  const std::uint64_t cell = kReferenceCells[codePoint];
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<char16_t>((cell >> (8 * i)) & 0xFF);
#endif
  return out + kReferenceLengths[codePoint];
}

#if defined(TESSARINE_REFERENCES_WIDE)
#define TESSARINE_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

// Where each output vector (code points 4 * part .. 4 * part + 3 of sixteen, eight
// characters each) takes its bytes from: `digits` (bytes 0..63, four digits per code point)
// and `heads` (64..127: the first digit, "&", "#" and ";"); odd bytes are 0.
struct PartIndices {
  alignas(64) std::uint8_t bytes[4][64];
};
constexpr PartIndices MakePartIndices() noexcept {
  PartIndices indices{};
  // Of each code point's four bytes in `heads` (64 + ...) or `digits`: "&", "#", the first
  // digit, the other four, ";".
  constexpr int kFrom[8] = {64 + 1, 64 + 2, 64 + 0, 0, 1, 2, 3, 64 + 3};
  for (int part = 0; part < 4; ++part) {
    for (int byte = 0; byte < 64; ++byte) {
      const int codePoint = 4 * part + byte / 16;
      const int from = kFrom[(byte % 16) / 2];
      indices.bytes[part][byte] =
          static_cast<std::uint8_t>(from >= 64 ? 64 + 4 * codePoint + (from - 64) : 4 * codePoint + from);
    }
  }
  return indices;
}
constexpr PartIndices kPartIndices = MakePartIndices();

// The same bytes for a mixed run, packed as ASCII: the eight bytes "&#ddddd;" of code points
// 0..7 (first vector) and 8..15 (second).
struct CellIndices {
  alignas(64) std::uint8_t bytes[2][64];
};
constexpr CellIndices MakeCellIndices() noexcept {
  CellIndices indices{};
  constexpr int kFrom[8] = {64 + 1, 64 + 2, 64 + 0, 0, 1, 2, 3, 64 + 3};
  for (int half = 0; half < 2; ++half) {
    for (int byte = 0; byte < 64; ++byte) {
      const int codePoint = 8 * half + byte / 8;
      const int from = kFrom[byte % 8];
      indices.bytes[half][byte] =
          static_cast<std::uint8_t>(from >= 64 ? 64 + 4 * codePoint + (from - 64) : 4 * codePoint + from);
    }
  }
  return indices;
}
constexpr CellIndices kCellIndices = MakeCellIndices();

// Four code points' references, packed from their 32 bytes "&#ddddd;": for each pattern of
// the four codes' bound counts k (0..4: how many of 10, 100, 1000, 10000 a code reaches;
// its reference keeps "&#", its last k + 1 digits and ";"), numbered k0 + 5 k1 + 25 k2 +
// 125 k3, which byte each packed byte comes from, and how many there are.
struct PackPattern {
  alignas(32) std::uint8_t from[32];
};
constexpr std::size_t kPackPatterns = 625;
constexpr std::array<PackPattern, kPackPatterns> MakePackPatterns() noexcept {
  std::array<PackPattern, kPackPatterns> patterns{};
  for (std::size_t id = 0; id < kPackPatterns; ++id) {
    std::size_t to = 0;
    std::size_t rest = id;
    for (std::size_t codePoint = 0; codePoint < 4; ++codePoint, rest /= 5) {
      const std::size_t kept = rest % 5 + 1;  // digits kept
      const std::size_t at = 8 * codePoint;
      patterns[id].from[to++] = static_cast<std::uint8_t>(at);
      patterns[id].from[to++] = static_cast<std::uint8_t>(at + 1);
      for (std::size_t digit = 7 - kept; digit < 7; ++digit)
        patterns[id].from[to++] = static_cast<std::uint8_t>(at + digit);
      patterns[id].from[to++] = static_cast<std::uint8_t>(at + 7);
    }
  }
  return patterns;
}
constexpr std::array<PackPattern, kPackPatterns> kPackPatternTable = MakePackPatterns();
constexpr std::array<std::uint8_t, kPackPatterns> MakePackLengths() noexcept {
  std::array<std::uint8_t, kPackPatterns> lengths{};
  for (std::size_t id = 0; id < kPackPatterns; ++id) {
    lengths[id] = static_cast<std::uint8_t>(16 + id % 5 + id / 5 % 5 + id / 25 % 5 + id / 125);
  }
  return lengths;
}
constexpr std::array<std::uint8_t, kPackPatterns> kPackLengths = MakePackLengths();

// Writes the references of code points while sixteen of them and eight more follow, sixteen
// at a time: each one's five digits worked out in 32-bit lanes and its eight characters
// "&#ddddd;" put together by byte permutations, four code points to a vector. Sixteen code
// points from 10000 up are those 128 characters; any others drop their leading zeros by the
// packing pattern of each four. A packed four's store writes 32 characters, of which those
// past its references are overwritten by the ones that follow.
TESSARINE_WIDE const std::uint16_t* WriteBlocks(const std::uint16_t* codePoint, const std::uint16_t* end,
                                                char16_t*& text) noexcept {
  const __m512i parts[4] = {_mm512_load_si512(kPartIndices.bytes[0]), _mm512_load_si512(kPartIndices.bytes[1]),
                            _mm512_load_si512(kPartIndices.bytes[2]), _mm512_load_si512(kPartIndices.bytes[3])};
  const __m512i cells[2] = {_mm512_load_si512(kCellIndices.bytes[0]), _mm512_load_si512(kCellIndices.bytes[1])};
  constexpr __mmask64 kLowBytes = 0x5555555555555555u;
  char16_t* out = text;
  for (; end - codePoint >= 16 + 8; codePoint += 16) {
    const __m512i codes = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(codePoint)));
    // a = code / 10000, rest = code % 10000, b = rest / 100, c = rest % 100, by 16-bit
    // multiplications of the low halves of the lanes (the high halves stay 0): code / 10000
    // = (code >> 4) * 53688 >> 25 and rest / 100 = (rest >> 2) * 41944 >> 20.
    const __m512i a = _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_srli_epi32(codes, 4), _mm512_set1_epi32(53688)), 9);
    const __m512i rest = _mm512_sub_epi32(codes, _mm512_mullo_epi16(a, _mm512_set1_epi32(10000)));
    const __m512i b = _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_srli_epi32(rest, 2), _mm512_set1_epi32(41944)), 4);
    const __m512i c = _mm512_sub_epi32(rest, _mm512_mullo_epi16(b, _mm512_set1_epi32(100)));
    // b and c in the 16-bit halves; their tens and ones: x / 10 = x * 103 >> 10 below 100.
    const __m512i pairs = _mm512_or_si512(b, _mm512_slli_epi32(c, 16));
    const __m512i tens = _mm512_srli_epi16(_mm512_mullo_epi16(pairs, _mm512_set1_epi16(103)), 10);
    const __m512i ones = _mm512_sub_epi16(pairs, _mm512_mullo_epi16(tens, _mm512_set1_epi16(10)));
    const __m512i digits = _mm512_add_epi8(_mm512_or_si512(tens, _mm512_slli_epi16(ones, 8)), _mm512_set1_epi8('0'));
    // The first digit, "&", "#", ";".
    const __m512i heads = _mm512_add_epi32(a, _mm512_set1_epi32(0x3B232630));

    const __mmask16 wide = _mm512_cmpge_epu32_mask(codes, _mm512_set1_epi32(10000));
    if (wide == 0xFFFF) {
      for (int part = 0; part < 4; ++part) {
        _mm512_storeu_si512(out + 32 * part, _mm512_maskz_permutex2var_epi8(kLowBytes, digits, parts[part], heads));
      }
      out += 128;
      continue;
    }
    // A mixed run: the bound count k of each code (its reference keeps its last k + 1
    // digits), the pattern of each four, and the four references packed by that pattern.
    __m512i count = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1);
    count = _mm512_mask_add_epi32(count, _mm512_cmpge_epu32_mask(codes, _mm512_set1_epi32(10)), count, one);
    count = _mm512_mask_add_epi32(count, _mm512_cmpge_epu32_mask(codes, _mm512_set1_epi32(100)), count, one);
    count = _mm512_mask_add_epi32(count, _mm512_cmpge_epu32_mask(codes, _mm512_set1_epi32(1000)), count, one);
    count = _mm512_mask_add_epi32(count, wide, count, one);
    const __m128i ids =
        _mm_madd_epi16(_mm_maddubs_epi16(_mm512_cvtepi32_epi8(count),
                                         _mm_setr_epi8(1, 5, 25, 125, 1, 5, 25, 125, 1, 5, 25, 125, 1, 5, 25, 125)),
                       _mm_set1_epi16(1));
    const unsigned patterns[4] = {
        static_cast<unsigned>(_mm_cvtsi128_si32(ids)), static_cast<unsigned>(_mm_extract_epi32(ids, 1)),
        static_cast<unsigned>(_mm_extract_epi32(ids, 2)), static_cast<unsigned>(_mm_extract_epi32(ids, 3))};
    const __m512i low = _mm512_permutex2var_epi8(digits, cells[0], heads);
    const __m512i high = _mm512_permutex2var_epi8(digits, cells[1], heads);
    const __m256i fours[4] = {_mm512_castsi512_si256(low), _mm512_extracti64x4_epi64(low, 1),
                              _mm512_castsi512_si256(high), _mm512_extracti64x4_epi64(high, 1)};
    for (int part = 0; part < 4; ++part) {
      const __m256i from = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPackPatternTable[patterns[part]].from));
      _mm512_storeu_si512(out, _mm512_cvtepu8_epi16(_mm256_permutexvar_epi8(from, fours[part])));
      out += kPackLengths[patterns[part]];
    }
  }
  text = out;
  return codePoint;
}

bool HasWide() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
const bool kHasWide = HasWide();
#endif

// The references from `codePoint` to `last` (included), which is nonempty.
inline char16_t* WritePlain(const std::uint16_t* codePoint, const std::uint16_t* last, char16_t* out) noexcept {
  // Every reference takes at least four characters, so while a later one follows, eight
  // characters from the current one's start still lie inside the text.
  for (; last - codePoint >= 4; codePoint += 4) {
    out = WriteWide(codePoint[0], out);
    out = WriteWide(codePoint[1], out);
    out = WriteWide(codePoint[2], out);
    out = WriteWide(codePoint[3], out);
  }
  for (; codePoint != last; ++codePoint) out = WriteWide(*codePoint, out);
  return WriteExact(*last, out);
}

}  // namespace

constinit const std::array<std::uint64_t, 65536> kReferenceCells = MakeReferenceCells();
constinit const std::array<std::uint8_t, 65536> kReferenceLengths = MakeReferenceLengths();

char16_t* WriteReferencesExact(std::span<const std::uint16_t> codePoints, char16_t* out) noexcept {
  if (codePoints.empty()) return out;
  const std::uint16_t* codePoint = codePoints.data();
  const std::uint16_t* const end = codePoint + codePoints.size();
#if defined(TESSARINE_REFERENCES_WIDE)
  // (A run too short for one block of sixteen and eight more skips the call.)
  if (codePoints.size() >= 16 + 8 && kHasWide && detail::WideDbcsPathsOn()) {
    codePoint = WriteBlocks(codePoint, end, out);
  }
#endif
  return WritePlain(codePoint, end - 1, out);
}

}  // namespace tessarine
