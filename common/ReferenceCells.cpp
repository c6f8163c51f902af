#include "common/ReferenceCells.h"

#include "common/DbcsBlocks.h"
#include "common/ReferenceWriter.h"
#include "common/WideIntrinsics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// On x86-64 with GCC or clang, an AVX-512 path (BW, VBMI) for long runs, taken where
// the double-byte pages' wide paths are on.
#if defined(TESSARINE_WIDE_PATHS)
#define TESSARINE_REFERENCES_WIDE 1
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

// Writes the references of code points while sixteen of them and four more follow, sixteen
// at a time: each one's five digits worked out in 32-bit lanes and its eight characters
// "&#ddddd;" put together by byte permutations, four code points to a vector. Sixteen code
// points from 10000 up are those 128 characters; otherwise each vector's characters are
// packed by a mask of the ones kept (the leading zeros dropped) and stored whole. The four
// references take at least 16 of the 32 characters stored, so the store reaches at most 16
// past them, into the text that follows (the four code points after the last block take at
// least 16).
TESSARINE_WIDE const std::uint16_t* WriteBlocks(const std::uint16_t* codePoint, const std::uint16_t* end,
                                                char16_t*& text) noexcept {
  const __m512i parts[4] = {_mm512_load_si512(kPartIndices.bytes[0]), _mm512_load_si512(kPartIndices.bytes[1]),
                            _mm512_load_si512(kPartIndices.bytes[2]), _mm512_load_si512(kPartIndices.bytes[3])};
  constexpr __mmask64 kLowBytes = 0x5555555555555555u;
  char16_t* out = text;
  for (; end - codePoint >= 16 + 4; codePoint += 16) {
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
    // A mixed run: which of each code's eight characters its reference keeps ("&#", its
    // last k + 1 digits where it reaches k of 10, 100, 1000, 10000, and ";"), one bit per
    // character, and each vector's kept characters packed to its start.
    const __m256i codes16 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codePoint));
    __m256i keep = _mm256_set1_epi16(0xC3);
    keep = _mm256_mask_add_epi16(keep, _mm256_cmpge_epu16_mask(codes16, _mm256_set1_epi16(10)), keep,
                                 _mm256_set1_epi16(0x20));
    keep = _mm256_mask_add_epi16(keep, _mm256_cmpge_epu16_mask(codes16, _mm256_set1_epi16(100)), keep,
                                 _mm256_set1_epi16(0x10));
    keep = _mm256_mask_add_epi16(keep, _mm256_cmpge_epu16_mask(codes16, _mm256_set1_epi16(1000)), keep,
                                 _mm256_set1_epi16(0x08));
    keep = _mm256_mask_add_epi16(keep, _mm256_cmpge_epu16_mask(codes16, _mm256_set1_epi16(10000)), keep,
                                 _mm256_set1_epi16(0x04));
    const __m128i keeps = _mm256_cvtepi16_epi8(keep);
    const std::uint64_t halves[2] = {static_cast<std::uint64_t>(_mm_cvtsi128_si64(keeps)),
                                     static_cast<std::uint64_t>(_mm_extract_epi64(keeps, 1))};
    for (int part = 0; part < 4; ++part) {
      const std::uint32_t kept = static_cast<std::uint32_t>(halves[part / 2] >> (32 * (part % 2)));
      const __m512i characters = _mm512_maskz_permutex2var_epi8(kLowBytes, digits, parts[part], heads);
      _mm512_storeu_si512(out, _mm512_maskz_compress_epi16(kept, characters));
      out += _mm_popcnt_u32(kept);
    }
  }
  text = out;
  return codePoint;
}

const bool kHasWide = ProcessorRunsWidePaths();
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
  // (A run too short for one block of sixteen and four more skips the call.)
  if (codePoints.size() >= 16 + 4 && kHasWide && detail::WideDbcsPathsOn()) {
    codePoint = WriteBlocks(codePoint, end, out);
  }
#endif
  return WritePlain(codePoint, end - 1, out);
}

}  // namespace tessarine
