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
// WriteBlocks works out sixteen code points in the 32-bit lanes of one vector: the low half
// of lane j holds n % 100 and the high half (n / 100) % 100 for code point n = codes[j], as
// `digits` bytes (tens, ones, tens, ones); `heads` holds "&", "#", the first digit n / 10000
// and ";". A reference's eight bytes "&#ddddd;" take, in order, these bytes of its lane
// (64 + k: byte k of `heads`, k: byte k of `digits`).
constexpr int kReferenceBytes[8] = {64 + 0, 64 + 1, 64 + 2, 2, 3, 0, 1, 64 + 3};

struct BlockIndices {
  // Uniform blocks: the eight bytes of code points 8g + l and 8g + l + 4 in 128-bit lane l
  // of vector g, so that unpacking each vector's bytes with zeros gives code points 8g..8g+3
  // and 8g+4..8g+7 as characters.
  alignas(64) std::uint8_t lanes[2][64];
  // Mixed blocks: code points 8g..8g+7 one after another in vector g.
  alignas(64) std::uint8_t runs[2][64];
  // Each code point into both 16-bit halves of its lane.
  alignas(64) std::uint16_t twice[32];
  // Within each lane, bytes 0 and 1 into bytes 2 and 3.
  alignas(64) std::uint8_t lowToHigh[64];
};
constexpr BlockIndices MakeBlockIndices() noexcept {
  BlockIndices indices{};
  const auto from = [](int codePoint, int byte) {
    const int source = kReferenceBytes[byte];
    return static_cast<std::uint8_t>(source >= 64 ? 64 + 4 * codePoint + (source - 64) : 4 * codePoint + source);
  };
  for (int g = 0; g < 2; ++g) {
    for (int byte = 0; byte < 64; ++byte) {
      indices.lanes[g][byte] = from(8 * g + byte / 16 + 4 * (byte % 16 / 8), byte % 8);
      indices.runs[g][byte] = from(8 * g + byte / 8, byte % 8);
    }
  }
  for (int half = 0; half < 32; ++half) indices.twice[half] = static_cast<std::uint16_t>(half / 2);
  for (int byte = 0; byte < 64; ++byte) {
    indices.lowToHigh[byte] = static_cast<std::uint8_t>(byte % 4 >= 2 ? byte % 16 - 2 : byte % 16);
  }
  return indices;
}
constexpr BlockIndices kBlockIndices = MakeBlockIndices();

// A constant the compiler cannot see: it stays in its register, and a multiplication by it
// stays one instruction instead of a chain of shifts and additions.
TESSARINE_WIDE inline __m512i Opaque(__m512i value) noexcept {
  asm("" : "+v"(value));
  return value;
}

// Writes the references of code points while sixteen of them and eight more follow, sixteen
// at a time. Sixteen code points from 10000 up are 128 characters, stored whole. Otherwise
// each half block's 64 bytes lose the leading zeros of its references (a compress by the mask
// of bytes kept) and are widened to characters in two stores of 32; the second half's stores
// reach at most 32 characters past the block, into the text of the eight code points after it.
TESSARINE_WIDE const std::uint16_t* WriteBlocks(const std::uint16_t* codePoint, const std::uint16_t* end,
                                                char16_t*& text) noexcept {
  const __m512i lanes0 = _mm512_load_si512(kBlockIndices.lanes[0]);
  const __m512i lanes1 = _mm512_load_si512(kBlockIndices.lanes[1]);
  const __m512i runs0 = _mm512_load_si512(kBlockIndices.runs[0]);
  const __m512i runs1 = _mm512_load_si512(kBlockIndices.runs[1]);
  const __m512i twice = _mm512_load_si512(kBlockIndices.twice);
  const __m512i lowToHigh = _mm512_load_si512(kBlockIndices.lowToHigh);
  // The constants, kept in registers for the whole loop (the compiler would otherwise
  // build some of them again in every block).
  const __m512i shiftsBefore = Opaque(_mm512_set1_epi32(0x00040002));
  const __m512i reciprocals = Opaque(_mm512_set1_epi32(static_cast<int>(0xD1B8A3D8u)));
  const __m512i shiftsAfter = Opaque(_mm512_set1_epi32(0x00090004));
  const __m512i hundred = Opaque(_mm512_set1_epi16(100));
  const __m512i tenth = Opaque(_mm512_set1_epi16(6554));
  const __m512i tensToBytes = Opaque(_mm512_set1_epi16(2559));
  const __m256i fiveDigits = _mm256_set1_epi16(10000);
  const __m512i zeroChar = Opaque(_mm512_set1_epi8('0'));
  const __m512i firstDigit = Opaque(_mm512_set1_epi32(0x000F0000));
  const __m512i headChars = Opaque(_mm512_set1_epi32(0x3B302326));              // "&#0;"
  const __m512i keep = Opaque(_mm512_set1_epi64(0x3B30303030302326 + 0x0101));  // "&#00000;" + 0x0101
  const __m512i zero = _mm512_setzero_si512();
  // The digits of the sixteen code points at `at`.
  struct Block {
    __m256i codes;
    __m512i quotients;
    __m512i digits;
  };
  const auto digitsOf = [&](const std::uint16_t* at) TESSARINE_WIDE {
    const __m256i codes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    // Each lane [n, n]; then [n / 100, n / 10000] by 16-bit multiplications: n / 100 =
    // (n >> 2) * 41944 >> 20 and n / 10000 = (n >> 4) * 53688 >> 25.
    const __m512i both = _mm512_permutexvar_epi16(twice, _mm512_castsi256_si512(codes));
    const __m512i quotients =
        _mm512_srlv_epi16(_mm512_mulhi_epu16(_mm512_srlv_epi16(both, shiftsBefore), reciprocals), shiftsAfter);
    // [n, n / 100] - 100 [n / 100, n / 10000] = [n % 100, (n / 100) % 100], and each half
    // x (below 100) as its tens t = x * 6554 >> 16 in the low byte and its ones in the high
    // byte: 256 x - 2559 t.
    const __m512i dividends = _mm512_mask_shuffle_epi8(both, 0xCCCCCCCCCCCCCCCCu, quotients, lowToHigh);
    const __m512i pairs = _mm512_sub_epi16(dividends, _mm512_mullo_epi16(quotients, hundred));
    const __m512i tens = _mm512_mulhi_epu16(pairs, tenth);
    const __m512i digits = _mm512_sub_epi16(_mm512_slli_epi16(pairs, 8), _mm512_mullo_epi16(tens, tensToBytes));
    return Block{codes, quotients, digits};
  };
  char16_t* out = text;
  // Writes a block's references at `out` and moves it past them.
  const auto write = [&](const Block& block) TESSARINE_WIDE {
    const __m256i codes = block.codes;
    const __m512i quotients = block.quotients;
    const __m512i digits = block.digits;
    // The digits as characters, and "&", "#", the first digit ('0' or n / 10000, the low
    // byte of the high half of `quotients`) and ";".
    const __m512i characters = _mm512_add_epi8(digits, zeroChar);
    const __m512i heads = _mm512_ternarylogic_epi32(quotients, firstDigit, headChars, 0xEA);
    const __mmask16 wide = _mm256_cmpge_epu16_mask(codes, fiveDigits);
    if (_kortestc_mask16_u8(wide, wide)) {
      const __m512i first = _mm512_permutex2var_epi8(characters, lanes0, heads);
      const __m512i second = _mm512_permutex2var_epi8(characters, lanes1, heads);
      _mm512_storeu_si512(out, _mm512_unpacklo_epi8(first, zero));
      _mm512_storeu_si512(out + 32, _mm512_unpackhi_epi8(first, zero));
      _mm512_storeu_si512(out + 64, _mm512_unpacklo_epi8(second, zero));
      _mm512_storeu_si512(out + 96, _mm512_unpackhi_epi8(second, zero));
      out += 128;
      return;
    }
    // A mixed block, in halves of eight references "&#ddddd;" with their leading zeros.
    // Below a reference's first nonzero digit those are "&#" and zeros; its 64-bit lane
    // minus "&#00000;" is its digits alone, so 0x0101 + "&#00000;" - lane has nonzero bytes
    // just where the reference keeps one: "&", "#" (the 0x0101), its digits from the first
    // nonzero one, and ";" (the borrow).
    const __m512i low = _mm512_permutex2var_epi8(characters, runs0, heads);
    const __m512i high = _mm512_permutex2var_epi8(characters, runs1, heads);
    const __m512i lowKept = _mm512_sub_epi64(keep, low);
    const __m512i highKept = _mm512_sub_epi64(keep, high);
    const __mmask64 lowMask = _mm512_test_epi8_mask(lowKept, lowKept);
    const __mmask64 highMask = _mm512_test_epi8_mask(highKept, highKept);
    const __m512i lowPacked = _mm512_maskz_compress_epi8(lowMask, low);
    const __m512i highPacked = _mm512_maskz_compress_epi8(highMask, high);
    _mm512_storeu_si512(out, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(lowPacked)));
    _mm512_storeu_si512(out + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(lowPacked, 1)));
    out += _mm_popcnt_u64(lowMask);
    _mm512_storeu_si512(out, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(highPacked)));
    _mm512_storeu_si512(out + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(highPacked, 1)));
    out += _mm_popcnt_u64(highMask);
  };
  // Two blocks a step, the digits of the next two worked out before the current two are
  // written: their chain of multiplications then overlaps the writes (a mixed block's
  // permutes, masks, compresses and widening are a long chain of their own) instead of
  // following them, so more of the loop's work is ready to run at any time.
  if (end - codePoint >= 32 + 8) {
    Block first = digitsOf(codePoint);
    Block second = digitsOf(codePoint + 16);
    for (; end - codePoint >= 64 + 8; codePoint += 32) {
      const Block nextFirst = digitsOf(codePoint + 32);
      const Block nextSecond = digitsOf(codePoint + 48);
      write(first);
      write(second);
      first = nextFirst;
      second = nextSecond;
    }
    write(first);
    write(second);
    codePoint += 32;
  }
  if (end - codePoint >= 16 + 8) {
    write(digitsOf(codePoint));
    codePoint += 16;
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
  // (A run too short for one block of sixteen and eight more skips the call.)
  if (codePoints.size() >= 16 + 8 && kHasWide && detail::WideDbcsPathsOn()) {
    codePoint = WriteBlocks(codePoint, end, out);
  }
#endif
  return WritePlain(codePoint, end - 1, out);
}

}  // namespace tessarine
