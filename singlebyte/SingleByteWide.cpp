#include "singlebyte/SingleByteWide.h"

#include "common/WideIntrinsics.h"

#if defined(TESSARINE_SINGLE_BYTE_WIDE)

#include <array>

namespace tessarine {
namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The first `count` (at most 64) of 64 bits.
TESSARINE_WIDE inline std::uint64_t LowBits(std::size_t count) noexcept {
  return _bzhi_u64(kAll, static_cast<unsigned>(count));
}

// The bytes of `table` (256 bytes) at the 64 bytes of `index`: two lookups of 128 by the
// low seven bits, chosen by the top bit (`top`).
TESSARINE_WIDE inline __m512i Lookup(const std::uint8_t* table, __m512i index, __mmask64 top) noexcept {
  const __m512i* const t = reinterpret_cast<const __m512i*>(table);
  return _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(_mm512_load_si512(t), index, _mm512_load_si512(t + 1)),
                                _mm512_permutex2var_epi8(_mm512_load_si512(t + 2), index, _mm512_load_si512(t + 3)));
}

// The order the writer takes a block's 64 bytes in. The transpose below works within
// 128-bit lanes, so that lane L of its k-th result holds the cells of bytes 16L + 2k and
// 16L + 2k + 1 of its input; taking byte 8k + 2L + j to place 16L + 2k + j makes the k-th
// result the cells of bytes 8k .. 8k + 7 in order.
alignas(64) constexpr std::array<std::uint8_t, 64> kTransposeOrder = [] {
  std::array<std::uint8_t, 64> order{};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    for (std::size_t k = 0; k < 8; ++k) {
      for (std::size_t j = 0; j < 2; ++j)
        order[16 * lane + 2 * k + j] = static_cast<std::uint8_t>(8 * k + 2 * lane + j);
    }
  }
  return order;
}();

// Widens a register's bytes 32..63 to 16-bit characters in one permute (where taking out
// the high half and widening it would take two): byte 32 + i to even byte 2i, the odd
// bytes zeroed by the mask.
alignas(64) constexpr std::array<std::uint8_t, 64> kWidenHigh = [] {
  std::array<std::uint8_t, 64> widen{};
  for (std::size_t i = 0; i < 32; ++i) widen[2 * i] = static_cast<std::uint8_t>(32 + i);
  return widen;
}();
constexpr std::uint64_t kEvenBytes = 0x5555555555555555;

// Writes the references of the 64 bytes at `bytes`, of which the first `valid` count, and
// returns the end of their text. `kExact`: nothing is written past that end, and nothing
// is read past the valid bytes. Otherwise all 64 are valid, `groupLengths` holds the text
// lengths of their eight groups of eight, and the stores may run up to 32 characters past
// the end of the text written (the caller leaves room for them).
//
// The references are built as ASCII: each of the six character positions after "&#" is
// looked up for all 64 bytes at once, the eight positions are transposed into eight
// registers of eight 8-character cells, each register's characters (the bytes that are
// not zero) are compressed together, widened to UTF-16 and stored.
template <bool kExact>
TESSARINE_WIDE inline char16_t* WriteBlock(const std::uint8_t* bytes, std::size_t valid,
                                           const SingleByteReferences& references, const std::uint8_t* groupLengths,
                                           char16_t* out) noexcept {
  const __m512i block = kExact ? _mm512_maskz_loadu_epi8(LowBits(valid), bytes) : _mm512_loadu_si512(bytes);
  const __m512i index = _mm512_permutexvar_epi8(_mm512_load_si512(kTransposeOrder.data()), block);
  const __mmask64 top = _mm512_movepi8_mask(index);
  const auto& characters = references.characters;
  const __m512i c2 = Lookup(characters[0].data(), index, top);
  const __m512i c3 = Lookup(characters[1].data(), index, top);
  const __m512i c4 = Lookup(characters[2].data(), index, top);
  const __m512i c5 = Lookup(characters[3].data(), index, top);
  const __m512i c6 = Lookup(characters[4].data(), index, top);
  const __m512i c7 = Lookup(characters[5].data(), index, top);
  // Bytes to 16-bit pairs of positions, pairs to 32-bit quarters, quarters to cells.
  const __m512i c01 = _mm512_set1_epi16(0x2326);  // "&#"
  const __m512i c23Low = _mm512_unpacklo_epi8(c2, c3);
  const __m512i c23High = _mm512_unpackhi_epi8(c2, c3);
  const __m512i c45Low = _mm512_unpacklo_epi8(c4, c5);
  const __m512i c45High = _mm512_unpackhi_epi8(c4, c5);
  const __m512i c67Low = _mm512_unpacklo_epi8(c6, c7);
  const __m512i c67High = _mm512_unpackhi_epi8(c6, c7);
  const __m512i front0 = _mm512_unpacklo_epi16(c01, c23Low);
  const __m512i front1 = _mm512_unpackhi_epi16(c01, c23Low);
  const __m512i front2 = _mm512_unpacklo_epi16(c01, c23High);
  const __m512i front3 = _mm512_unpackhi_epi16(c01, c23High);
  const __m512i back0 = _mm512_unpacklo_epi16(c45Low, c67Low);
  const __m512i back1 = _mm512_unpackhi_epi16(c45Low, c67Low);
  const __m512i back2 = _mm512_unpacklo_epi16(c45High, c67High);
  const __m512i back3 = _mm512_unpackhi_epi16(c45High, c67High);
  const __m512i cells[8] = {
      _mm512_unpacklo_epi32(front0, back0), _mm512_unpackhi_epi32(front0, back0), _mm512_unpacklo_epi32(front1, back1),
      _mm512_unpackhi_epi32(front1, back1), _mm512_unpacklo_epi32(front2, back2), _mm512_unpackhi_epi32(front2, back2),
      _mm512_unpacklo_epi32(front3, back3), _mm512_unpackhi_epi32(front3, back3),
  };
  // Each register's text length: the sum of its eight bytes' lengths. The measure left
  // them for the whole blocks; the last block's are worked out here (0 for the bytes past
  // the valid ones, read as zeros).
  alignas(64) std::uint64_t lastLengths[8];
  if constexpr (kExact) {
    _mm512_store_si512(lastLengths,
                       _mm512_sad_epu8(Lookup(references.byteLengths.data(), block, _mm512_movepi8_mask(block)),
                                       _mm512_setzero_si512()));
  }
  // Unrolled, so that the cells stay in registers.
#pragma GCC unroll 8
  for (std::size_t k = 0; k < 8; ++k) {
    __mmask64 keep = _mm512_test_epi8_mask(cells[k], cells[k]);
    if constexpr (kExact) {
      // Past the valid bytes a cell holds "&#" alone: drop it.
      const std::size_t cellsValid = valid > 8 * k ? valid - 8 * k : 0;
      if (cellsValid < 8) keep &= LowBits(8 * cellsValid);
    }
    const __m512i text = _mm512_maskz_compress_epi8(keep, cells[k]);
    const __m512i low = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(text));
    const __m512i high = _mm512_maskz_permutexvar_epi8(kEvenBytes, _mm512_load_si512(kWidenHigh.data()), text);
    const std::size_t length = kExact ? lastLengths[k] : groupLengths[k];
    if constexpr (kExact) {
      _mm512_mask_storeu_epi16(out, _bzhi_u32(~0u, static_cast<unsigned>(length)), low);
      _mm512_mask_storeu_epi16(out + 32, length > 32 ? _bzhi_u32(~0u, static_cast<unsigned>(length - 32)) : 0u, high);
    } else {
      _mm512_storeu_si512(out, low);
      _mm512_storeu_si512(out + 32, high);
    }
    out += length;
  }
  return out;
}

}  // namespace

const bool kHasSingleByteWide = ProcessorRunsWidePaths();

TESSARINE_WIDE SingleByteRun SingleByteMeasureWide(const std::uint8_t* bytes, std::size_t size,
                                                   const SingleByteReferences& references,
                                                   std::uint8_t* groupLengths) noexcept {
  const std::uint8_t* const table = references.byteLengths.data();
  const __m512i zero = _mm512_setzero_si512();
  __m512i sums = zero;  // eight partial sums of the lengths so far
  for (std::size_t at = 0;; at += 64) {
    // The last, partial block reads only its own bytes; the rest of it is zeros (stops).
    const std::size_t left = size - at;
    const __m512i block =
        left >= 64 ? _mm512_loadu_si512(bytes + at) : _mm512_maskz_loadu_epi8(LowBits(left), bytes + at);
    const __m512i lengths = Lookup(table, block, _mm512_movepi8_mask(block));
    const __mmask64 stops = _mm512_testn_epi8_mask(lengths, lengths);
    if (stops != 0) {
      const std::size_t first = _tzcnt_u64(stops);
      sums = _mm512_add_epi64(sums, _mm512_sad_epu8(_mm512_maskz_mov_epi8(LowBits(first), lengths), zero));
      alignas(64) std::uint64_t partial[8];
      _mm512_store_si512(partial, sums);
      std::size_t textLength = 0;
      for (const std::uint64_t sum : partial) textLength += sum;
      return {at + first, textLength};
    }
    const __m512i blockSums = _mm512_sad_epu8(lengths, zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(groupLengths + at / 8), _mm512_cvtepi64_epi8(blockSums));
    sums = _mm512_add_epi64(sums, blockSums);
  }
}

TESSARINE_WIDE char16_t* SingleByteWriteWide(const std::uint8_t* bytes, std::size_t count,
                                             const SingleByteReferences& references, const std::uint8_t* groupLengths,
                                             char16_t* out) noexcept {
  // Each register of eight references is stored as 64 characters from its start, and its
  // text takes at least 32 (four or more per reference): so a block's stores reach at
  // most 32 characters past its text, which eight more references after it cover.
  std::size_t at = 0;
  for (; count - at >= 64 + 8; at += 64) {
    out = WriteBlock<false>(bytes + at, 64, references, groupLengths + at / 8, out);
  }
  for (; at < count; at += 64) {
    out = WriteBlock<true>(bytes + at, count - at < 64 ? count - at : 64, references, nullptr, out);
  }
  return out;
}

}  // namespace tessarine

#endif
