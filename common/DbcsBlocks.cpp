#include "common/DbcsBlocks.h"

#include <array>
#include <atomic>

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
  // All in every byte.
  __m512i lead1, lead1Count, lead2, lead2Count;
  __m512i shiftBytes, shiftByteCount, exceptionBytes[3];
  // The single bytes that may not be their own code: from firstHighSpecial up (0xFF
  // where none is from 0x40 up), and lowSpecialCount bytes from firstLowSpecial on.
  bool lowSpecials;
  __m512i firstHighSpecial, firstLowSpecial, lowSpecialCount;
  // The bytes from 10 up to 99 or to the first high special byte (in every byte).
  __m512i firstTwoDigits, twoDigitsCount;
  // The codes of those single bytes, as low and high bytes: what the shift adds to a
  // byte, the high byte of every shifted code, and the exceptions' codes.
  __m512i shiftLow, shiftHigh, exceptionLow[3], exceptionHigh[3];
  // How many more bounds a shifted byte's code reaches than the byte itself, and the
  // same for each exception (below zero as well, added modulo 2^64).
  std::uint64_t shiftExtraBounds;
  std::uint64_t exceptionExtraBounds[3];
  // kInterleave, below: the indices that put two vectors' bytes together in lanes.
  __m512i interleaveLow, interleaveHigh;
};

// Indices for _mm512_permutex2var_epi8 that put byte k of the first vector and byte k of
// the second together in 16-bit lane k: lanes 0..31, then lanes 32..63.
constexpr std::array<std::uint8_t, 128> MakeInterleave() noexcept {
  std::array<std::uint8_t, 128> indices{};
  for (std::size_t lane = 0; lane < 64; ++lane) {
    indices[2 * lane] = static_cast<std::uint8_t>(lane);
    indices[2 * lane + 1] = static_cast<std::uint8_t>(64 + lane);
  }
  return indices;
}
alignas(64) constexpr std::array<std::uint8_t, 128> kInterleave = MakeInterleave();

TESSARINE_WIDE inline WideRules MakeWideRules(const DbcsBlockRules& rules) noexcept {
  WideRules wide{};
  wide.cells = rules.table->cells.data();
  wide.twoLeadRanges = rules.lead2Count != 0;
  wide.shifted = rules.shiftCount != 0;
  wide.lead1 = _mm512_set1_epi8(static_cast<char>(rules.lead1));
  wide.lead1Count = _mm512_set1_epi8(static_cast<char>(rules.lead1Count));
  wide.lead2 = _mm512_set1_epi8(static_cast<char>(rules.lead2));
  wide.lead2Count = _mm512_set1_epi8(static_cast<char>(rules.lead2Count));
  wide.shiftBytes = _mm512_set1_epi8(static_cast<char>(rules.shift));
  wide.shiftByteCount = _mm512_set1_epi8(static_cast<char>(rules.shiftCount));
  wide.interleaveLow = _mm512_load_si512(kInterleave.data());
  wide.interleaveHigh = _mm512_load_si512(kInterleave.data() + 64);
  // The shifted codes share their high byte and the bounds they reach (WideStepTakes).
  const unsigned firstShifted = rules.shift + rules.shiftBy;
  wide.shiftLow = _mm512_set1_epi8(static_cast<char>(rules.shiftBy & 0xFF));
  wide.shiftHigh = _mm512_set1_epi8(static_cast<char>(firstShifted >> 8));
  wide.shiftExtraBounds = BoundsOf(firstShifted) - std::uint64_t{BoundsOf(rules.shift)};
  // The special bytes from 0x40 up are found with one comparison, those below with a
  // range that holds them all.
  unsigned firstHigh = 0xFF;
  unsigned firstLow = 0xFF;
  unsigned lastLow = 0;
  const auto addSpecial = [&](unsigned first, unsigned last) {
    if (first >= 0x40) {
      firstHigh = first < firstHigh ? first : firstHigh;
    } else {
      firstLow = first < firstLow ? first : firstLow;
      lastLow = last > lastLow ? last : lastLow;
    }
  };
  if (rules.shiftCount != 0) addSpecial(rules.shift, rules.shift + rules.shiftCount - 1u);
  for (const DbcsBlockRules::Exception& exception : rules.exceptions) {
    if (exception.byte != 0) addSpecial(exception.byte, exception.byte);
  }
  wide.firstHighSpecial = _mm512_set1_epi8(static_cast<char>(firstHigh));
  wide.firstTwoDigits = _mm512_set1_epi8(10);
  wide.twoDigitsCount = _mm512_set1_epi8(static_cast<char>((firstHigh < 100 ? firstHigh : 100) - 10));
  wide.lowSpecials = firstLow <= lastLow;
  wide.firstLowSpecial = _mm512_set1_epi8(static_cast<char>(firstLow));
  wide.lowSpecialCount = _mm512_set1_epi8(static_cast<char>(lastLow - firstLow + 1));
  for (const DbcsBlockRules::Exception& exception : rules.exceptions) {
    if (exception.byte == 0) break;
    wide.exceptionLow[wide.exceptionCount] = _mm512_set1_epi8(static_cast<char>(exception.code & 0xFF));
    wide.exceptionHigh[wide.exceptionCount] = _mm512_set1_epi8(static_cast<char>(exception.code >> 8));
    wide.exceptionExtraBounds[wide.exceptionCount] = BoundsOf(exception.code) - std::uint64_t{BoundsOf(exception.byte)};
    wide.exceptionBytes[wide.exceptionCount] = _mm512_set1_epi8(static_cast<char>(exception.byte));
    ++wide.exceptionCount;
  }
  return wide;
}

// Cell indices of pairs given as 16-bit words, lead byte first: (lead - 0x81) + (trail -
// 0x40) * 126, the bytes multiplied by 1 and 126 and added in one step.
TESSARINE_WIDE inline __m512i CellIndices(__m512i words) noexcept {
  return _mm512_sub_epi16(_mm512_maddubs_epi16(words, _mm512_set1_epi16(kLeadCount << 8 | 1)),
                          _mm512_set1_epi16(kFirstLead + kFirstTrail * kLeadCount));
}

// Adds to each 16-bit lane of `counts` how many of the bounds 10, 100, 1000 and 10000 the
// code in the same lane of `codes` reaches (codes 0 reach none), without mask registers:
// a code minus (bound - 1), saturated at 0, is nonzero where the code reaches the bound.
TESSARINE_WIDE inline __m512i AddBoundLanes(__m512i counts, __m512i codes) noexcept {
  const __m512i one = _mm512_set1_epi16(1);
  for (const int bound : {10, 100, 1000, 10000}) {
    const __m512i over = _mm512_subs_epu16(codes, _mm512_set1_epi16(static_cast<short>(bound - 1)));
    counts = _mm512_add_epi16(counts, _mm512_min_epu16(over, one));
  }
  return counts;
}

// A window read, for the steps after the lookups: where it starts, the bytes that start a
// character and those that start a pair, and where its pairs' cells begin.
struct WindowPlan {
  const std::uint8_t* at;
  std::uint64_t starts;
  std::uint64_t pairStarts;
  unsigned firstCell;
};

// Reads the window at `at` (`carry`: whether its first byte is the trail of a pair from the
// window before) and stores the cell indices of its pairs (at most 32, in order; the lanes
// past them read cell 0) at `indices`; false, with nothing done, when a pair's trail is
// outside 0x40..0xFE. Else fills `plan` and sets `carry` for the next window. A pair that
// starts on the last byte is the window's: its trail is the byte after it. A zero byte
// can only be a single byte here, and PlaceWindow finds it.
TESSARINE_WIDE inline bool ReadWindow(const WideRules& rules, const std::uint8_t* at, std::uint64_t& carry,
                                      std::uint16_t* indices, WindowPlan& plan) noexcept {
  const __m512i bytes = _mm512_loadu_si512(at);
  // Byte i + 1 of the window, for pairs that start on byte i.
  const __m512i following = _mm512_loadu_si512(at + 1);
  std::uint64_t leads = InRange(bytes, rules.lead1, rules.lead1Count);
  if (rules.twoLeadRanges) leads |= InRange(bytes, rules.lead2, rules.lead2Count);
  // The pairs whose trail (the byte after them) is in 0x40..0xFE.
  const std::uint64_t goodPairs = leads & InRange(following, _mm512_set1_epi8(static_cast<char>(kFirstTrail)),
                                                  _mm512_set1_epi8(static_cast<char>(kTrailCount)));
  plan.at = at;
  // 32 pairs, the commonest window in Chinese and Japanese text: a lead on every even
  // byte, or on every odd byte after a pair from the window before, makes every window
  // of pairs, and the bytes from the first pair on are the pairs.
  constexpr std::uint64_t kEvenBytes = 0x5555555555555555u;
  const std::uint64_t pairBytes = kEvenBytes << carry;
  if ((goodPairs & pairBytes) == pairBytes) {
    plan.starts = pairBytes;
    plan.pairStarts = pairBytes;
    _mm512_storeu_si512(indices, CellIndices(carry != 0 ? following : bytes));
    return true;
  }
  const std::uint64_t trails = Trails(leads & ~carry) | carry;
  const std::uint64_t starts = ~trails;
  const std::uint64_t pairStarts = starts & leads;
  // Every trail but one on byte 0 (checked with the window before) is byte i + 1 after a
  // pair's start i.
  if ((pairStarts & ~goodPairs) != 0) return false;
  plan.starts = starts;
  plan.pairStarts = pairStarts;
  carry = pairStarts >> 63;
  // A pair starts on byte 2k or 2k + 1, never on both, so lane k of the words from the
  // even bytes or of those from the odd bytes is the pair's; their indices, those lanes
  // packed, are the pairs' in order.
  const auto evenPairs = static_cast<std::uint32_t>(_pext_u64(pairStarts, kEvenBytes));
  const auto anyPairs = static_cast<std::uint32_t>(_pext_u64(pairStarts | pairStarts >> 1, kEvenBytes));
  const __m512i index = CellIndices(_mm512_mask_mov_epi16(following, evenPairs, bytes));
  _mm512_storeu_si512(indices, _mm512_maskz_compress_epi16(anyPairs, index));
  return true;
}

// Looks up the cells of `count` indices (rounded up to 16) one by one, each inserted
// straight from the table into the lane of a vector, and stores them eight at a time, two
// vectors a step (fewer loop steps for the same work). The processor's gathers cost more
// than plain loads, a store for each cell would cost more than the loads, and shifting
// cells together in general registers costs more than the inserts. The indices are read
// four in a word and taken apart with bit field extracts, which leaves the load ports to
// the lookups; volatile reads keep the compiler from turning this into vector code.
TESSARINE_WIDE inline void LookUpCells(const std::uint16_t* table, const std::uint64_t* indices, unsigned count,
                                       std::uint16_t* cells) noexcept {
  const volatile std::uint64_t* from = indices;
  const volatile std::uint64_t* const end = indices + (count + 3) / 4;
  for (std::uint16_t* to = cells; from < end; from += 4, to += 16) {
    for (int half = 0; half < 2; ++half) {
      const std::uint64_t low = from[2 * half];
      const std::uint64_t high = from[2 * half + 1];
      __m128i eight = _mm_cvtsi32_si128(table[low & 0xFFFF]);
      eight = _mm_insert_epi16(eight, table[_bextr_u64(low, 16, 16)], 1);
      eight = _mm_insert_epi16(eight, table[_bextr_u64(low, 32, 16)], 2);
      eight = _mm_insert_epi16(eight, table[low >> 48], 3);
      eight = _mm_insert_epi16(eight, table[high & 0xFFFF], 4);
      eight = _mm_insert_epi16(eight, table[_bextr_u64(high, 16, 16)], 5);
      eight = _mm_insert_epi16(eight, table[_bextr_u64(high, 32, 16)], 6);
      eight = _mm_insert_epi16(eight, table[high >> 48], 7);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8 * half), eight);
    }
  }
}

// Puts the code points of the window of `plan` at `out` (64 lanes, the lanes past its
// characters with anything), its pairs' cells at `cells`: false, with nothing added, when
// a pair's cell is 0 or a single byte is 0; else adds the bounds its codes reach to
// `bounds` and returns its characters in `count`.
TESSARINE_WIDE inline bool PlaceWindow(const WideRules& rules, const WindowPlan& plan, const std::uint16_t* cells,
                                       std::uint16_t* out, std::size_t& bounds, __m512i& pairBounds,
                                       unsigned& count) noexcept {
  const __m512i pairs = _mm512_loadu_si512(cells);
  const auto pairCount = static_cast<unsigned>(_mm_popcnt_u64(plan.pairStarts));
  const __mmask32 pairLanes = _bzhi_u32(~0u, pairCount);
  // To take back what the pairs add when a single byte turns out to be 0.
  const std::size_t boundsBefore = bounds;
  const __m512i pairBoundsBefore = pairBounds;
  // Most often every pair's code is from 10000 up: then no cell is 0 and each reaches all
  // four bounds, which one comparison finds out; else the cells are checked and their
  // bounds counted lane by lane.
  if (_mm512_mask_cmplt_epu16_mask(pairLanes, pairs, _mm512_set1_epi16(10000)) == 0) {
    bounds += 4 * pairCount;
  } else {
    if (_mm512_mask_testn_epi16_mask(pairLanes, pairs, pairs) != 0) return false;
    // The pairs' bounds go to lanes of `pairBounds`, summed at the end of a run.
    pairBounds = AddBoundLanes(pairBounds, _mm512_maskz_mov_epi16(pairLanes, pairs));
  }
  count = static_cast<unsigned>(_mm_popcnt_u64(plan.starts));
  if (plan.starts == plan.pairStarts) {
    _mm512_storeu_si512(out, pairs);
    return true;
  }
  // The characters' first bytes in order, as single-byte codes, and the pairs' codes put
  // in the lanes of the pairs: the first 32 characters, then the others.
  const __m512i bytes = _mm512_loadu_si512(plan.at);
  const std::uint64_t singleStarts = plan.starts & ~plan.pairStarts;
  const std::uint64_t pairMask = _pext_u64(plan.pairStarts, plan.starts);
  // Most often every single byte is its own code and has two digits (spaces, newlines,
  // punctuation): then each reaches one bound, and none is a zero byte. One comparison
  // finds out, but on pages with special bytes below 0x40, some of which have two digits.
  std::size_t windowBounds = static_cast<std::size_t>(_mm_popcnt_u64(singleStarts));
  bool ownCodes = false;
  if (!rules.lowSpecials) {
    ownCodes = (singleStarts & ~InRange(bytes, rules.firstTwoDigits, rules.twoDigitsCount)) == 0;
  }
  if (!ownCodes) {
    if ((singleStarts & _mm512_testn_epi8_mask(bytes, bytes)) != 0) {
      bounds = boundsBefore;
      pairBounds = pairBoundsBefore;
      return false;
    }
    // The bounds the single bytes reach as their own codes (below 256); those of the
    // bytes that have another code are corrected below.
    windowBounds =
        static_cast<std::size_t>(_mm_popcnt_u64(singleStarts & _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(10))) +
                                 _mm_popcnt_u64(singleStarts & _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(100))));
    // The bytes that may not be their own code: from the first high one up, and the
    // range of the low ones (shifted or exceptions), if any.
    std::uint64_t special = _mm512_cmpge_epu8_mask(bytes, rules.firstHighSpecial);
    if (rules.lowSpecials) special |= InRange(bytes, rules.firstLowSpecial, rules.lowSpecialCount);
    ownCodes = (special & singleStarts) == 0;
  }
  __m512i low;
  __m512i high;
  if (ownCodes) {
    // Every single byte is its own code.
    const __m512i firsts = _mm512_maskz_compress_epi8(plan.starts, bytes);
    low = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(firsts));
    high = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(firsts, 1));
  } else {
    // The codes' low and high bytes worked out on the window's bytes, then packed and put
    // together in lanes. No exception byte is in the shifted range, and the shifted codes
    // share their high byte and the bounds they reach (WideStepTakes).
    __m512i lowBytes = bytes;
    __m512i highBytes = _mm512_setzero_si512();
    if (rules.shifted) {
      const __mmask64 shifted = InRange(bytes, rules.shiftBytes, rules.shiftByteCount);
      lowBytes = _mm512_mask_add_epi8(lowBytes, shifted, lowBytes, rules.shiftLow);
      highBytes = _mm512_maskz_mov_epi8(shifted, rules.shiftHigh);
      windowBounds += rules.shiftExtraBounds * static_cast<std::uint64_t>(_mm_popcnt_u64(shifted & singleStarts));
    }
    for (int exception = 0; exception < rules.exceptionCount; ++exception) {
      const __mmask64 bytesOf = _mm512_cmpeq_epi8_mask(bytes, rules.exceptionBytes[exception]);
      lowBytes = _mm512_mask_mov_epi8(lowBytes, bytesOf, rules.exceptionLow[exception]);
      highBytes = _mm512_mask_mov_epi8(highBytes, bytesOf, rules.exceptionHigh[exception]);
      windowBounds +=
          rules.exceptionExtraBounds[exception] * static_cast<std::uint64_t>(_mm_popcnt_u64(bytesOf & singleStarts));
    }
    const __m512i lows = _mm512_maskz_compress_epi8(plan.starts, lowBytes);
    const __m512i highs = _mm512_maskz_compress_epi8(plan.starts, highBytes);
    low = _mm512_permutex2var_epi8(lows, rules.interleaveLow, highs);
    high = _mm512_permutex2var_epi8(lows, rules.interleaveHigh, highs);
  }
  const auto lowPairs = static_cast<std::uint32_t>(pairMask);
  _mm512_storeu_si512(out, _mm512_mask_expand_epi16(low, lowPairs, pairs));
  _mm512_storeu_si512(out + 32, _mm512_mask_expand_epi16(high, static_cast<std::uint32_t>(pairMask >> 32),
                                                         _mm512_loadu_si512(cells + _mm_popcnt_u32(lowPairs))));
  bounds += windowBounds;
  return true;
}

TESSARINE_WIDE const std::uint8_t* DecodeBlocksAvx512(const std::uint8_t* at, const std::uint8_t* stop,
                                                      const DbcsBlockRules& rules, std::uint16_t*& out,
                                                      std::size_t& textLength, const std::uint8_t*& resume) noexcept {
  // The windows go in runs of kRun, in three steps: each window read (its characters and
  // its pairs' cell indices), then all the run's cells looked up at once, then each
  // window's code points put in place. The lookups, most of the work, then depend on
  // nothing but memory written well before, and the windows' own steps on nothing but
  // their own bytes.
  constexpr int kRun = 16;
  // The indices as 16-bit lanes in words of four, written by vector stores and read a word
  // at a time.
  alignas(64) std::uint64_t indexWords[(kRun * 32 + 32) / 4];
  std::uint16_t* const indices = reinterpret_cast<std::uint16_t*>(indexWords);
  alignas(64) std::uint16_t cells[kRun * 32 + 32];
  WindowPlan plans[kRun];
  const WideRules page = MakeWideRules(rules);
  std::uint16_t* codePoints = out;
  std::size_t bounds = 0;
  std::uint64_t carry = 0;
  for (bool more = true; more;) {
    int windows = 0;
    unsigned cellCount = 0;
    for (; windows < kRun; ++windows) {
      if (at >= stop) {
        more = false;
        break;
      }
      WindowPlan& plan = plans[windows];
      if (!ReadWindow(page, at, carry, indices + cellCount, plan)) {
        resume = at + 64;
        more = false;
        break;
      }
      plan.firstCell = cellCount;
      cellCount += static_cast<unsigned>(_mm_popcnt_u64(plan.pairStarts));
      at += 64;
    }
    // The lookups go 16 at a time: the indices past the last read cell 0.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(indices + cellCount), _mm256_setzero_si256());
    LookUpCells(page.cells, indexWords, cellCount, cells);
    // At most 4 * kRun in a lane, below 256: the lanes are summed as bytes.
    static_assert(4 * kRun < 256);
    __m512i pairBounds = _mm512_setzero_si512();
    for (int window = 0; window < windows; ++window) {
      const WindowPlan& plan = plans[window];
      unsigned count = 0;
      if (!PlaceWindow(page, plan, cells + plan.firstCell, codePoints, bounds, pairBounds, count)) {
        // Decoding stops at the window's first character.
        resume = plan.at + 64;
        at = plan.at;
        carry = ~plan.starts & 1;
        more = false;
        break;
      }
      codePoints += count;
    }
    bounds += static_cast<std::size_t>(_mm512_reduce_add_epi64(_mm512_sad_epu8(pairBounds, _mm512_setzero_si512())));
  }
  textLength += 4 * static_cast<std::size_t>(codePoints - out) + bounds;
  out = codePoints;
  return at + carry;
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
