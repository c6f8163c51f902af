#include "common/DbcsBlocks.h"

#include <atomic>
#include <bit>

#include "common/WideIntrinsics.h"

// On x86-64 with GCC or clang, an AVX-512 path (BW, VBMI2) chosen at run time; elsewhere,
// the i686 DLL among them, the modules' loops alone.
#if defined(TESSARINE_WIDE_PATHS)
static_assert(tessarine::kDbcsBlocksBuilt);
#define TESSARINE_DBCS_WIDE 1
#endif

namespace tessarine {
namespace {

#if defined(TESSARINE_DBCS_WIDE)
// The bytes of a 64-byte window that are trails: each byte after a lead that is not itself
// a trail. Runs of lead bytes alternate lead, trail; a run's first byte follows a byte
// that is no lead, which ends its character, so the window's first byte starts one.
// Adding the runs that start on odd bits to the lead mask carries each through its run,
// which marks whether the run starts on an even or an odd bit.
constexpr std::uint64_t Trails(std::uint64_t leads) noexcept {
  constexpr std::uint64_t kEvenBits = 0x5555555555555555u;
  const std::uint64_t follows = leads << 1;
  const std::uint64_t oddStarts = leads & ~kEvenBits & ~follows;
  const std::uint64_t evenRuns = oddStarts + leads;
  return (kEvenBits ^ (evenRuns << 1)) & follows;
}

// The bytes from `first` to `first` + `count` - 1 (both in every byte).
TESSARINE_WIDE inline __mmask64 InRange(__m512i bytes, __m512i first, __m512i count) noexcept {
  return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, first), count);
}

// The rules of a page as vectors, made once per call, so that the windows do not
// broadcast them again.
struct WideRules {
  const std::uint16_t* cells;
  bool twoLeadRanges;
  bool shifted;
  int exceptionCount;
  __m512i lead1, lead1Count, lead2, lead2Count;  // bytes
  __m512i shift, shiftCount, shiftBy;            // 16-bit lanes
  __m512i exceptionBytes[3], exceptionCodes[3];
};

TESSARINE_WIDE inline WideRules MakeWideRules(const DbcsBlockRules& rules) noexcept {
  WideRules wide{};
  wide.cells = rules.table->cells.data();
  wide.twoLeadRanges = rules.lead2Count != 0;
  wide.shifted = rules.shiftCount != 0;
  wide.lead1 = _mm512_set1_epi8(static_cast<char>(rules.lead1));
  wide.lead1Count = _mm512_set1_epi8(static_cast<char>(rules.lead1Count));
  wide.lead2 = _mm512_set1_epi8(static_cast<char>(rules.lead2));
  wide.lead2Count = _mm512_set1_epi8(static_cast<char>(rules.lead2Count));
  wide.shift = _mm512_set1_epi16(rules.shift);
  wide.shiftCount = _mm512_set1_epi16(rules.shiftCount);
  wide.shiftBy = _mm512_set1_epi16(static_cast<short>(rules.shiftBy));
  for (const DbcsBlockRules::Exception& exception : rules.exceptions) {
    if (exception.byte == 0) break;
    wide.exceptionBytes[wide.exceptionCount] = _mm512_set1_epi16(exception.byte);
    wide.exceptionCodes[wide.exceptionCount] = _mm512_set1_epi16(static_cast<short>(exception.code));
    ++wide.exceptionCount;
  }
  return wide;
}

// Reads the cells of `index` (32 lanes, cell indices) one by one through memory and stores
// them at `out`. The processor's gathers cost more than plain loads; volatile accesses keep
// the compiler from turning this into vector code.
TESSARINE_WIDE inline void StoreCells(const std::uint16_t* cells, __m512i index, std::uint16_t* out) noexcept {
  alignas(64) std::uint16_t indices[32];
  _mm512_store_si512(indices, index);
  const volatile std::uint16_t* const from = indices;
  volatile std::uint16_t* const to = out;
  for (unsigned i = 0; i < 32; i += 4) {
    to[i] = cells[from[i]];
    to[i + 1] = cells[from[i + 1]];
    to[i + 2] = cells[from[i + 2]];
    to[i + 3] = cells[from[i + 3]];
  }
}

// The cells of 16 pairs (`index`, cell indices; lanes past the pairs hold 0 and read cell
// 0), in the same lanes. Each cell is loaded straight into its lane (vpinsrw from memory),
// in two chains of eight: the processor's gathers cost more, and so would storing the cells
// and loading them back as a vector, which waits for the stores. The indices go through
// memory (volatile, so that the compiler keeps the loads scalar), where a load reads each
// with no more work.
TESSARINE_WIDE inline __m256i LookUp(const std::uint16_t* cells, __m256i index) noexcept {
  alignas(32) std::uint16_t indices[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(indices), index);
  const volatile std::uint16_t* const from = indices;
  __m128i low = _mm_cvtsi32_si128(cells[from[0]]);
  __m128i high = _mm_cvtsi32_si128(cells[from[8]]);
#define TESSARINE_LANE(lane)                            \
  low = _mm_insert_epi16(low, cells[from[lane]], lane); \
  high = _mm_insert_epi16(high, cells[from[8 + lane]], lane)
  TESSARINE_LANE(1);
  TESSARINE_LANE(2);
  TESSARINE_LANE(3);
  TESSARINE_LANE(4);
  TESSARINE_LANE(5);
  TESSARINE_LANE(6);
  TESSARINE_LANE(7);
#undef TESSARINE_LANE
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Cell indices of pairs given as 16-bit words, lead byte first: (lead - 0x81) + (trail -
// 0x40) * 126, the bytes multiplied by 1 and 126 and added in one step.
TESSARINE_WIDE inline __m512i CellIndices(__m512i words) noexcept {
  return _mm512_sub_epi16(_mm512_maddubs_epi16(words, _mm512_set1_epi16(kLeadCount << 8 | 1)),
                          _mm512_set1_epi16(kFirstLead + kFirstTrail * kLeadCount));
}

// The codes of single bytes (the low byte of each lane of `words`): their own code but for
// the shifted range and the exceptions in use.
TESSARINE_WIDE inline __m512i SingleCodes(const WideRules& rules, __m512i words) noexcept {
  const __m512i first = _mm512_and_si512(words, _mm512_set1_epi16(0xFF));
  __m512i singles = first;
  if (rules.shifted) {
    const __mmask32 shifted = _mm512_cmplt_epu16_mask(_mm512_sub_epi16(first, rules.shift), rules.shiftCount);
    singles = _mm512_mask_add_epi16(first, shifted, first, rules.shiftBy);
  }
  for (int exception = 0; exception < rules.exceptionCount; ++exception) {
    singles = _mm512_mask_mov_epi16(singles, _mm512_cmpeq_epi16_mask(first, rules.exceptionBytes[exception]),
                                    rules.exceptionCodes[exception]);
  }
  return singles;
}

// The code points of the characters that start in 32 bytes of a window, in order, and
// lanes past them 0. `words` has each of the 32 bytes with the byte after it, `starts` the
// bytes that start a character and `pairStarts` those that start a pair (at most 16).
// A pair's cell may be 0: the caller checks.
TESSARINE_WIDE inline __m512i HalfCodes(const WideRules& rules, __m512i words, std::uint32_t starts,
                                        std::uint32_t pairStarts) noexcept {
  const __m512i pairCodes = _mm512_castsi256_si512(
      LookUp(rules.cells, _mm512_castsi512_si256(_mm512_maskz_compress_epi16(pairStarts, CellIndices(words)))));
  // The characters packed, then the pairs' codes put in the lanes of the pairs.
  const __m512i characters = _mm512_maskz_compress_epi16(starts, words);
  // (Lanes past the characters hold byte 0, whose single code stays 0.)
  const auto pairs = static_cast<__mmask32>(_pext_u32(pairStarts, starts));
  return _mm512_mask_expand_epi16(SingleCodes(rules, characters), pairs, pairCodes);
}

// Adds to each lane of `counts` how many of the bounds 10, 100, 1000 and 10000 its code
// reaches: with four characters for each code, the length of its reference.
TESSARINE_WIDE inline __m512i CountBounds(__m512i counts, __m512i codes) noexcept {
  const __m512i minusOne = _mm512_set1_epi16(-1);
  for (const int bound : {10, 100, 1000, 10000}) {
    const __m512i bounds = _mm512_set1_epi16(static_cast<short>(bound));
    counts = _mm512_mask_sub_epi16(counts, _mm512_cmpge_epu16_mask(codes, bounds), counts, minusOne);
  }
  return counts;
}

// Checks the 32 code points at each of `windows` (the windows of pairs of a batch, stored
// cell by cell): false when one is 0 (a pair without a cell); else adds their bounds to
// `counts`. Read a few windows after they were written, so that the stores are done.
TESSARINE_WIDE inline bool CheckPairWindows(std::uint16_t* const* windows, int count, __m512i& counts) noexcept {
  __m512i sum = counts;
  __mmask32 zeros = 0;
  for (int window = 0; window < count; ++window) {
    const __m512i codes = _mm512_loadu_si512(windows[window]);
    zeros |= _mm512_testn_epi16_mask(codes, codes);
    sum = CountBounds(sum, codes);
  }
  if (zeros != 0) return false;
  counts = sum;
  return true;
}

// The 32 bytes of the window from byte `first` (0 or 32) on, each with the byte after it, as
// 16-bit words; `next` holds the byte after the window in every byte.
TESSARINE_WIDE inline __m512i Words(__m512i bytes, __m512i next, short first) noexcept {
  const __m512i pairsOfBytes =
      _mm512_set_epi16(0x201F, 0x1F1E, 0x1E1D, 0x1D1C, 0x1C1B, 0x1B1A, 0x1A19, 0x1918, 0x1817, 0x1716, 0x1615, 0x1514,
                       0x1413, 0x1312, 0x1211, 0x1110, 0x100F, 0x0F0E, 0x0E0D, 0x0D0C, 0x0C0B, 0x0B0A, 0x0A09, 0x0908,
                       0x0807, 0x0706, 0x0605, 0x0504, 0x0403, 0x0302, 0x0201, 0x0100);
  const __m512i index = _mm512_add_epi16(pairsOfBytes, _mm512_set1_epi16(static_cast<short>(first * 0x0101)));
  return _mm512_permutex2var_epi8(bytes, index, next);
}

// Where the windows of pairs of a batch wrote their code points, for the check after it.
struct PairWindows {
  std::uint16_t* at[4];
  int count = 0;
};

// Decodes one window at `at` into `out`: false, with nothing done (but code points written
// past `out`, which later ones overwrite), when it holds a zero byte, a trail outside
// 0x40..0xFE or, in a window with single bytes, a pair whose cell is 0. Else moves `at`
// and `out` past its characters (a pair that starts on its last byte is left to the next
// window). A window with single bytes adds the bounds of its codes to `counts`; a window
// of 32 pairs adds itself to `pairWindows`, whose codes the caller checks later.
TESSARINE_WIDE inline bool DecodeWindow(const WideRules& rules, const std::uint8_t*& at, std::uint16_t*& out,
                                        __m512i& counts, PairWindows& pairWindows) noexcept {
  const __m512i bytes = _mm512_loadu_si512(at);
  std::uint64_t leads = InRange(bytes, rules.lead1, rules.lead1Count);
  if (rules.twoLeadRanges) leads |= InRange(bytes, rules.lead2, rules.lead2Count);
  const std::uint64_t trails = Trails(leads);
  // A lead on the last byte starts a pair that the next window takes (in bit arithmetic: a
  // branch on it would be mispredicted in mixed text, as often as not).
  const std::uint64_t splitPair = (leads & ~trails) >> 63;
  const std::uint64_t starts = ~trails & ~(splitPair << 63);
  const std::uint64_t zeros = _mm512_testn_epi8_mask(bytes, bytes);
  const std::uint64_t badTrails = trails & ~InRange(bytes, _mm512_set1_epi8(static_cast<char>(kFirstTrail)),
                                                    _mm512_set1_epi8(static_cast<char>(kTrailCount)));
  if ((zeros | badTrails) != 0) return false;

  // 32 pairs, the commonest window in Chinese and Japanese text: the bytes are the words,
  // and each cell is stored where it goes.
  constexpr std::uint64_t kEvenBytes = 0x5555555555555555u;
  if (starts == kEvenBytes && (leads & kEvenBytes) == kEvenBytes) {
    StoreCells(rules.cells, CellIndices(bytes), out);
    pairWindows.at[pairWindows.count++] = out;
    out += 32;
    at += 64;
    return true;
  }
  const std::uint64_t pairStarts = starts & leads;
  const auto lowStarts = static_cast<std::uint32_t>(starts);
  const auto highStarts = static_cast<std::uint32_t>(starts >> 32);
  const auto lowPairStarts = static_cast<std::uint32_t>(pairStarts);
  const auto highPairStarts = static_cast<std::uint32_t>(pairStarts >> 32);
  // The characters' starts, each with the byte after it; then their code points.
  // (The byte after the window is read alone: a vector load there could pass the bytes' end.)
  const __m512i next = _mm512_set1_epi8(static_cast<char>(at[64]));
  const __m512i low = HalfCodes(rules, Words(bytes, next, 0), lowStarts, lowPairStarts);
  const __m512i high = HalfCodes(rules, Words(bytes, next, 32), highStarts, highPairStarts);
  const auto lowPairs = static_cast<__mmask32>(_pext_u32(lowPairStarts, lowStarts));
  const auto highPairs = static_cast<__mmask32>(_pext_u32(highPairStarts, highStarts));
  if ((_mm512_mask_testn_epi16_mask(lowPairs, low, low) | _mm512_mask_testn_epi16_mask(highPairs, high, high)) != 0) {
    return false;
  }
  // Both halves stored whole (the high one over the low one's lanes past its characters).
  const unsigned lowCount = static_cast<unsigned>(_mm_popcnt_u32(lowStarts));
  _mm512_storeu_si512(out, low);
  _mm512_storeu_si512(out + lowCount, high);
  counts = CountBounds(CountBounds(counts, low), high);
  out += lowCount + static_cast<unsigned>(_mm_popcnt_u32(highStarts));
  at += 64 - splitPair;
  return true;
}

TESSARINE_WIDE const std::uint8_t* DecodeBlocksAvx512(const std::uint8_t* at, const std::uint8_t* stop,
                                                      const DbcsBlockRules& rules, std::uint16_t*& out,
                                                      std::size_t& textLength, const std::uint8_t*& resume) noexcept {
  // Windows go in batches of four. The windows of pairs among them are checked when the
  // batch is done: a zero code (the end of the text) takes the decoding back to the batch's
  // start, from where the module's loop goes on. Per lane, the bounds reached by the codes,
  // summed at the end (at most eight for each window: some 130 times eight at most).
  constexpr int kBatch = 4;
  std::uint16_t* codePoints = out;
  __m512i bounds = _mm512_setzero_si512();
  const WideRules page = MakeWideRules(rules);
  for (bool more = true; more && at < stop;) {
    const std::uint8_t* const batchAt = at;
    std::uint16_t* const batchOut = codePoints;
    const __m512i batchBounds = bounds;
    PairWindows pairWindows;
    for (int window = 0; window < kBatch && more; ++window) {
      more = at < stop && DecodeWindow(page, at, codePoints, bounds, pairWindows);
    }
    if (!CheckPairWindows(pairWindows.at, pairWindows.count, bounds)) {
      resume = at;
      at = batchAt;
      codePoints = batchOut;
      bounds = batchBounds;
      break;
    }
    if (!more && at < stop) resume = at + 64;
  }
  textLength += 4 * static_cast<std::size_t>(codePoints - out) +
                static_cast<std::size_t>(_mm512_reduce_add_epi32(_mm512_madd_epi16(bounds, _mm512_set1_epi16(1))));
  out = codePoints;
  return at;
}

bool HasWide() noexcept { return ProcessorRunsWidePaths(); }
#else
bool HasWide() noexcept { return false; }
#endif

// Set when the program starts; a call made earlier, from another file's static
// initialisation, sees false and takes the modules' loops, with the same result.
const bool kHasWide = HasWide();
std::atomic<bool> wideOn{kHasWide};

}  // namespace

DbcsBlockDecoder CurrentDbcsBlockDecoder() noexcept {
#if defined(TESSARINE_DBCS_WIDE)
  if (wideOn.load(std::memory_order_relaxed)) return &DecodeBlocksAvx512;
#endif
  return nullptr;
}

namespace detail {
bool WideDbcsPathsOn() noexcept { return wideOn.load(std::memory_order_relaxed); }
bool UseWideDbcsPaths(bool wide) noexcept {
  wideOn.store(wide && kHasWide, std::memory_order_relaxed);
  return kHasWide;
}
}  // namespace detail

}  // namespace tessarine
