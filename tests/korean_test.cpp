/*
 * Checks the Korean double-byte table, the decoder that reads it and the ToString949 conversion,
 * from the inside out. The table tests read cells through Table() and pin them by region counts,
 * spot values and ordering rules, so that the full mapping need not be repeated here. The decoder
 * tests hand raw byte arrays to Korean::BytesToEntities, and the last test starts from hex text;
 * both compare a whole outcome, made by Ok or Fails, with the expected one. The tests share no
 * changing state, so they can run in any order.
 */
#include "hangul/Korean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace tessarine {
namespace {

using testing::Call;
using testing::Closed;
using testing::Decode;
using testing::Decoded;
using testing::Fails;
using testing::HexText;
using testing::Ok;

using testing::Ref;
using testing::Repeat;

// Names a cell by its two bytes in hex for failure messages, so lead 0x81 with trail 0x40 gives
// "8140". Both arguments must be at most 0xFF: the buffer holds four digits and the terminator,
// and a larger value would be cut off.
std::string CellName(unsigned lead, unsigned trail) {
  char name[5];
  std::snprintf(name, sizeof name, "%02X%02X", lead, trail);
  return name;
}

// Goes through LoadTable() rather than the CodeTable object; RegionMapCounts checks that both are
// the same object, so the results hold for either.
const DbcsCodeTable& Table() { return Korean::LoadTable(); }

// ---------------------------------------------------------------------------------------
// The table

struct Region {
  // All four bounds are inclusive, and each lead of the region is combined with each of its
  // trails.
  unsigned firstLead, lastLead, firstTrail, lastTrail;
  // The two counts must add up to the area of the region. The first one has 32 leads by 191
  // trails, 6112 cells, which is 5696 + 416.
  int set, zero;
};

// Counts set and empty cells region by region, which locates a shifted or lost block of cells
// without naming each value. A new or resized region has to keep the whole list a partition of the
// table.
TEST(KoreanTable, RegionMapCounts) {
  // Every cell of the bounds lies in exactly one line.
  const std::vector<Region> regions = {
      {0x81, 0xA0, 0x40, 0xFE, 5696, 416},  // extension area
      {0xA1, 0xC6, 0x40, 0xA0, 3126, 560},  // extension area
      {0xA1, 0xAC, 0xA1, 0xFE, 988, 140},   // symbol rows
      {0xAD, 0xAF, 0xA1, 0xFE, 0, 282},     // rows KS X 1001 leaves empty
      {0xB0, 0xC8, 0xA1, 0xFE, 2350, 0},    // hangul rows
      {0xC9, 0xC9, 0xA1, 0xFE, 94, 0},      // user-defined row
      {0xCA, 0xFD, 0xA1, 0xFE, 4888, 0},    // hanja rows
      {0xFE, 0xFE, 0xA1, 0xFE, 94, 0},      // user-defined row
      {0xC7, 0xFE, 0x40, 0xA0, 0, 5432},    // nothing
  };
  // One counter per table cell, raised each time a region visits it.
  std::vector<int> covered(kLeadCount * kTrailCount, 0);
  int totalSet = 0;
  int totalZero = 0;
  for (const Region& region : regions) {
    int set = 0;
    int zero = 0;
    for (unsigned lead = region.firstLead; lead <= region.lastLead; ++lead) {
      for (unsigned trail = region.firstTrail; trail <= region.lastTrail; ++trail) {
        // Index takes offsets from the first lead and first trail, whereas At takes the bytes
        // themselves.
        ++covered[DbcsCodeTable::Index(lead - kFirstLead, trail - kFirstTrail)];
        (Table().At(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)) != 0 ? set : zero)++;
      }
    }
    EXPECT_EQ(set, region.set) << CellName(region.firstLead, region.firstTrail);
    EXPECT_EQ(zero, region.zero) << CellName(region.firstLead, region.firstTrail);
    totalSet += set;
    totalZero += zero;
  }
  // The two totals make up the whole table: 17236 + 6830 = 24066, which is 126 leads by 191
  // trails.
  EXPECT_EQ(totalSet, 17236);
  EXPECT_EQ(totalZero, 6830);
  // The totals alone could hide a gap in the regions that is balanced by an overlap of the same
  // size, so every cell must have been visited exactly once. ASSERT stops at the first bad one
  // instead of reporting thousands.
  for (const int count : covered) ASSERT_EQ(count, 1);
  EXPECT_EQ(&Korean::LoadTable(), &Korean::CodeTable);
}

// Builds the reverse map from code point to cell while walking the table in ascending order, so a
// value met a second time shows up as a failed insertion.
TEST(KoreanTable, EveryCodePointInOneCellAndPrivateUseOnlyInUserRows) {
  std::map<std::uint16_t, std::string> cellOf;
  int high = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::uint16_t value = Table().At(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      // Empty cells all hold 0 and would otherwise count as duplicates of one another.
      if (value == 0) continue;
      // emplace leaves an existing entry untouched, so on a duplicate `it` still names the first
      // cell and the message can show both places.
      const auto [it, inserted] = cellOf.emplace(value, CellName(lead, trail));
      EXPECT_TRUE(inserted) << "U+" << std::hex << value << " in " << it->second << " and " << CellName(lead, trail);
      EXPECT_GE(value, 0x00A1);
      EXPECT_LE(value, 0xFFE6);
      // Values from 0x8000 up would turn negative in a signed 16-bit type; their number is pinned
      // below.
      if (value >= 0x8000) ++high;
      const bool userRow = lead == 0xC9 || lead == 0xFE;
      // The comparison works both ways: a private-use value outside leads 0xC9 and 0xFE fails, and
      // so does any other value in a set cell under those two leads.
      EXPECT_EQ(value >= 0xE000 && value <= 0xF8FF, userRow) << CellName(lead, trail);
    }
  }
  EXPECT_EQ(high, 13158);
  // The single byte 0xFF is the only input that gives U+F8F7.
  EXPECT_EQ(cellOf.count(0xF8F7), 0u);
}

// An expected value of 0 stands for an empty cell.
struct Cell {
  std::uint8_t lead, trail;
  std::uint16_t value;
};

// Spot values for what the counting and ordering tests cannot see, such as two symbols that have
// changed places within a row. Both sides of many region borders are listed, for example 0xC652
// with the last syllable U+D7A3 and 0xC653, which is empty.
TEST(KoreanTable, Checkpoints) {
  const std::vector<Cell> cells = {
      // Region edges.
      {0x81, 0x40, 0},
      {0x81, 0x41, 0xAC02},
      {0xA0, 0xFE, 0xC8A4},
      {0xA1, 0xA0, 0xC90E},
      {0xA1, 0xA1, 0x3000},
      {0xC6, 0x52, 0xD7A3},
      {0xC6, 0x53, 0},
      {0xC6, 0xA0, 0},
      {0xC7, 0x40, 0},
      {0xC7, 0xA0, 0},
      {0xC8, 0xA0, 0},
      {0xAD, 0xA1, 0},
      {0xAF, 0xFE, 0},
      {0xB0, 0xA1, 0xAC00},
      {0xC8, 0xFE, 0xD79D},
      {0xC9, 0xA0, 0},
      {0xC9, 0xA1, 0xE000},
      {0xCA, 0xA0, 0},
      {0xFD, 0x40, 0},
      {0xFD, 0xFE, 0x8A70},
      {0xFE, 0xA0, 0},
      {0xFE, 0xFE, 0xE0BB},
      // Symbol rows, the cells where mappings of KS X 1001 disagree among them.
      {0xA1, 0xA9, 0x00AD},
      {0xA1, 0xAA, 0x2015},
      {0xA1, 0xAB, 0x2225},
      {0xA1, 0xAC, 0xFF3C},
      {0xA1, 0xAD, 0x223C},
      {0xA1, 0xCB, 0xFFE0},
      {0xA1, 0xCC, 0xFFE1},
      {0xA1, 0xCD, 0xFFE5},
      {0xA1, 0xFE, 0xFFE2},
      {0xA2, 0xA1, 0x21D2},
      {0xA2, 0xA6, 0xFF5E},
      {0xA2, 0xC1, 0x2299},
      {0xA2, 0xE5, 0x2121},
      {0xA2, 0xE6, 0x20AC},
      {0xA2, 0xE7, 0x00AE},
      {0xA2, 0xE8, 0},
      {0xA2, 0xFE, 0},
      {0xA3, 0xA1, 0xFF01},
      {0xA3, 0xDB, 0xFF3B},
      {0xA3, 0xDC, 0xFFE6},
      {0xA3, 0xFD, 0xFF5D},
      {0xA3, 0xFE, 0xFFE3},
      {0xA4, 0xA1, 0x3131},
      {0xA4, 0xD4, 0x3164},
      {0xA4, 0xFE, 0x318E},
      {0xA5, 0xAB, 0},
      {0xA6, 0xA1, 0x2500},
      {0xA6, 0xE4, 0x254A},
      {0xA6, 0xE5, 0},
      {0xA7, 0xA1, 0x3395},
      {0xA7, 0xA4, 0x2113},
      {0xA7, 0xD9, 0x2126},
      {0xA7, 0xEF, 0x33C6},
      {0xA8, 0xA5, 0},
      {0xA8, 0xFE, 0x215E},
      {0xA9, 0xFE, 0x2084},
      {0xAA, 0xF3, 0x3093},
      {0xAB, 0xF6, 0x30F6},
      {0xAC, 0xA7, 0x0401},
      {0xAC, 0xD7, 0x0451},
      {0xAC, 0xF1, 0x044F},
      {0xAC, 0xF2, 0},
      // Hanja rows.
      {0xCA, 0xA1, 0x4F3D},
      {0xCA, 0xA2, 0x4F73},
      {0xCA, 0xA3, 0x5047},
      {0xCA, 0xFE, 0x9F95},
      {0xCB, 0xD0, 0xF900},
      {0xD1, 0xC2, 0x8C48},
      {0xD1, 0xE2, 0xF914},
      {0xD5, 0xA5, 0xF95C},
      {0xE4, 0xC5, 0x6A02},
      {0xE8, 0xF9, 0xF9BF},
      {0xEC, 0xE9, 0x4E00},
      {0xCF, 0xCF, 0x9F9C},
      {0xD2, 0xAB, 0xF92C},
      {0xE7, 0xE6, 0xF9B8},
      {0xFC, 0xA9, 0xFA0B},
      // Extension area, at the seams of its trail sets.
      {0x81, 0x42, 0xAC03},
      {0x81, 0x5A, 0xAC34},
      {0x81, 0x5B, 0},
      {0x81, 0x60, 0},
      {0x81, 0x61, 0xAC35},
      {0x81, 0x7B, 0},
      {0x81, 0x80, 0},
      {0x81, 0x81, 0xAC56},
      {0x81, 0xFE, 0xAD13},
      {0x82, 0x41, 0xAD14},
      {0xA1, 0x41, 0xC8A5},
      {0xA2, 0x41, 0xC910},
      {0xC6, 0x41, 0xD78D},
      {0xC6, 0x51, 0xD7A2},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(Table().At(c.lead, c.trail), c.value) << CellName(c.lead, c.trail);
  }
}

// The counter k runs on from the first row into the second, 94 cells each. So 0xC9A1 is U+E000,
// 0xC9FE is U+E05D, 0xFEA1 follows with U+E05E, and 0xFEFE ends at U+E0BB.
TEST(KoreanTable, UserDefinedRowsByRule) {
  unsigned k = 0;
  for (const std::uint8_t lead : {std::uint8_t{0xC9}, std::uint8_t{0xFE}}) {
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail, ++k) {
      EXPECT_EQ(Table().At(lead, static_cast<std::uint8_t>(trail)), 0xE000 + k) << CellName(lead, trail);
    }
  }
  EXPECT_EQ(k, 188u);
}

// Collects the values in U+F900..U+FAFF in cell order, skipping the other hanja between them, and
// expects them to be consecutive. The last of the 268 is 0xF900 + 267 = U+FA0B, the value
// Checkpoints expects in cell 0xFCA9.
TEST(KoreanTable, CompatibilityIdeographsStandInCellOrder) {
  std::vector<std::uint16_t> compatibility;
  for (unsigned lead = 0xCA; lead <= 0xFD; ++lead) {
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::uint16_t value = Table().At(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      ASSERT_NE(value, 0) << CellName(lead, trail);
      if (value >= 0xF900 && value <= 0xFAFF) compatibility.push_back(value);
    }
  }
  ASSERT_EQ(compatibility.size(), 268u);
  for (std::size_t n = 0; n < compatibility.size(); ++n) EXPECT_EQ(compatibility[n], 0xF900 + n);
}

TEST(KoreanTable, HangulRowsAscendWithTheirRowEnds) {
  // The first and last syllable of each row, lead 0xB0 on.
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> rowEnds = {
      {0xAC00, 0xAD06}, {0xAD0C, 0xAE78}, {0xAE79, 0xB059}, {0xB05D, 0xB1DD}, {0xB1DF, 0xB365},
      {0xB367, 0xB538}, {0xB540, 0xB797}, {0xB798, 0xB969}, {0xB96B, 0xBAFC}, {0xBB00, 0xBC97},
      {0xBC99, 0xBE64}, {0xBE68, 0xC0E4}, {0xC0E5, 0xC22D}, {0xC22F, 0xC430}, {0xC434, 0xC5CE},
      {0xC5D0, 0xC6E8}, {0xC6E9, 0xC80A}, {0xC810, 0xC9D3}, {0xC9D5, 0xCC3B}, {0xCC3C, 0xCE35},
      {0xCE58, 0xD03C}, {0xD044, 0xD25C}, {0xD264, 0xD401}, {0xD408, 0xD620}, {0xD624, 0xD79D},
  };
  // Leads 0xB0..0xC8 make 25 rows; a shorter list would be read past its end by the index lead -
  // 0xB0 below.
  ASSERT_EQ(rowEnds.size(), 25u);
  // One below the first syllable, so that U+AC00 passes the strict comparison. The value is
  // carried from row to row, so the order is checked across row ends too, and a repeated syllable
  // fails as well.
  std::uint16_t previous = 0xABFF;
  for (unsigned lead = 0xB0; lead <= 0xC8; ++lead) {
    const auto l = static_cast<std::uint8_t>(lead);
    EXPECT_EQ(Table().At(l, 0xA1), rowEnds[lead - 0xB0].first) << CellName(lead, 0xA1);
    EXPECT_EQ(Table().At(l, 0xFE), rowEnds[lead - 0xB0].second) << CellName(lead, 0xFE);
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::uint16_t value = Table().At(l, static_cast<std::uint8_t>(trail));
      ASSERT_GT(value, previous) << CellName(lead, trail);
      previous = value;
    }
  }
}

// The extension area holds, in order over its trail sets, every syllable the hangul rows
// lack; so each of the 11172 syllables has exactly one cell.
TEST(KoreanTable, ExtensionAreaHoldsTheOtherSyllables) {
  // One flag for each syllable U+AC00..U+D7A3, 11172 in all, indexed by its distance from U+AC00.
  std::vector<bool> inHangulRows(0xD7A4 - 0xAC00, false);
  for (unsigned lead = 0xB0; lead <= 0xC8; ++lead) {
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::uint16_t value = Table().At(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      // Must stop the test rather than only report, because the next line uses the value as an
      // index.
      ASSERT_TRUE(value >= 0xAC00 && value <= 0xD7A3) << CellName(lead, trail);
      inHangulRows[value - 0xAC00] = true;
    }
  }
  std::vector<std::uint16_t> remaining;
  for (unsigned v = 0xAC00; v <= 0xD7A3; ++v) {
    if (!inHangulRows[v - 0xAC00]) remaining.push_back(static_cast<std::uint16_t>(v));
  }
  // 11172 syllables less the 2350 in the hangul rows.
  ASSERT_EQ(remaining.size(), 8822u);

  // Tells which trails carry a syllable under a lead: 178 for leads up to 0xA0, 84 for 0xA1..0xC5
  // and 18 for 0xC6. That makes 32 * 178 + 37 * 84 + 18 = 8822 cells, the size of `remaining`.
  const auto isExtensionTrail = [](unsigned lead, unsigned trail) {
    const bool letter = (trail >= 0x41 && trail <= 0x5A) || (trail >= 0x61 && trail <= 0x7A);
    if (lead <= 0xA0) return letter || (trail >= 0x81 && trail <= 0xFE);
    if (lead <= 0xC5) return letter || (trail >= 0x81 && trail <= 0xA0);
    return lead == 0xC6 && trail >= 0x41 && trail <= 0x52;
  };
  std::size_t k = 0;
  for (unsigned lead = 0x81; lead <= 0xC6; ++lead) {
    // From lead 0xA1 on, trails above 0xA0 belong to the symbol and hangul rows, so the walk has
    // to stop before them.
    const unsigned lastTrail = lead <= 0xA0 ? 0xFE : 0xA0;
    for (unsigned trail = 0x40; trail <= lastTrail; ++trail) {
      const std::uint16_t value = Table().At(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      if (!isExtensionTrail(lead, trail)) {
        EXPECT_EQ(value, 0) << CellName(lead, trail);
      } else {
        // Keeps the index in range if the trail sets yield too many cells; k still counts on, so
        // the comparison after the loops reports the surplus.
        if (k < remaining.size()) {
          EXPECT_EQ(value, remaining[k]) << CellName(lead, trail);
        }
        ++k;
      }
    }
  }
  EXPECT_EQ(k, remaining.size());

  int syllableCells = 0;
  // Looks at the whole table, so a syllable placed outside both areas is caught as well. Each
  // comparison adds 0 or 1.
  for (const std::uint16_t value : Table().cells) syllableCells += value >= 0xAC00 && value <= 0xD7A3;
  EXPECT_EQ(syllableCells, 11172);
}

// ---------------------------------------------------------------------------------------
// The decoder on byte arrays

struct DecodeCase {
  // Handed to the decoder as they stand; a case that needs closing zeros wraps its bytes in
  // Closed.
  std::vector<std::uint8_t> bytes;
  Decoded expected;
};

// Lists the bytes in hex for failure messages, each followed by a space; an empty array gives an
// empty string. The buffer fits two digits, the space and the terminator.
std::string Describe(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", b);
    text += hex;
  }
  return text;
}

// Separates the ways a walk can end. A zero byte or an empty cell keeps the text decoded so far,
// while a trail outside 0x40..0xFE other than zero, or a read past the end, fails the call even
// after good pairs. Since only a zero code ends the text, {0x41} without closing zeros fails, yet
// {0x41, 0x81, 0x40} succeeds.
TEST(KoreanDecoder, Steps) {
  constexpr auto kSubscript = ErrorNumber::SubscriptOutOfRange;
  const std::vector<DecodeCase> cases = {
      // Single bytes: 0x00..0x80 are their own code; 0xFF is U+F8F7 and decoding goes on.
      {Closed({}), Ok("")},
      {Closed({0x41, 0x00, 0x42}), Ok(Ref(65))},
      {Closed({0x01, 0x7F, 0x80}), Ok(Ref(1) + Ref(127) + Ref(128))},
      {Closed({0xFF}), Ok(Ref(63735))},
      {Closed({0xFF, 0x41}), Ok(Ref(63735) + Ref(65))},
      // Pairs; values of 0x8000 and more come out unsigned, and a trail that could be a
      // lead is still a trail.
      {Closed({0xB0, 0xA1}), Ok(Ref(44032))},
      {Closed({0xB0, 0xA1, 0x41}), Ok(Ref(44032) + Ref(65))},
      {Closed({0xA1, 0xA1}), Ok(Ref(12288))},
      {Closed({0x81, 0x41}), Ok(Ref(44034))},
      {Closed({0xB0, 0xB0}), Ok(Ref(44057))},
      {Closed({0xB0, 0xB0, 0xB0, 0xA1}), Ok(Ref(44057) + Ref(44032))},
      {Closed({0xA2, 0xE6, 0xA2, 0xE7}), Ok(Ref(8364) + Ref(174))},
      {Closed({0xC9, 0xA1, 0xFE, 0xFE}), Ok(Ref(57344) + Ref(57531))},
      {Closed({0xCA, 0xA1, 0xFD, 0xFE, 0xCB, 0xD0}), Ok(Ref(20285) + Ref(35440) + Ref(63744))},
      {Closed({0xC8, 0xFE, 0xC6, 0x52, 0xA3, 0xDC}), Ok(Ref(55197) + Ref(55203) + Ref(65510))},
      // A lead before a zero byte is dropped without error and ends the conversion.
      {Closed({0x41, 0xB0}), Ok(Ref(65))},
      {Closed({0xB0, 0x00, 0x41}), Ok("")},
      // A pair whose cell is 0 ends the conversion silently; what follows is never read.
      {Closed({0x41, 0x81, 0x40, 0x42}), Ok(Ref(65))},
      {Closed({0x41, 0xA2, 0xE8, 0x42}), Ok(Ref(65))},
      {Closed({0x41, 0xA5, 0xAB, 0x42}), Ok(Ref(65))},
      {Closed({0x41, 0xAD, 0xA1, 0x42}), Ok(Ref(65))},
      {Closed({0x41, 0xC9, 0x41, 0x42}), Ok(Ref(65))},
      {Closed({0x41, 0xC6, 0x53, 0x42}), Ok(Ref(65))},
      {Closed({0x41, 0xC7, 0x41, 0x42}), Ok(Ref(65))},
      {Closed({0x41, 0xFD, 0x40, 0x42}), Ok(Ref(65))},
      {Closed({0xB0, 0x40}), Ok("")},
      {{0x41, 0x81, 0x40}, Ok(Ref(65))},  // never reads past the pair
      // A trail outside the table: the call fails and no text comes back.
      {Closed({0x41, 0xB0, 0x3F}), Fails(kSubscript)},
      {Closed({0xB0, 0x01}), Fails(kSubscript)},
      {Closed({0xB0, 0xFF}), Fails(kSubscript)},
      {Closed({0x81, 0xFF}), Fails(kSubscript)},
      {Closed({0xFE, 0x3F}), Fails(kSubscript)},
      {Closed({0xB0, 0xA1, 0xC8, 0xFF}), Fails(kSubscript)},
      // Byte runs no parser makes: a read past the end is the subscript error too.
      {{}, Fails(kSubscript)},
      {{0x41}, Fails(kSubscript)},
      {{0xB0}, Fails(kSubscript)},
      {{0xB0, 0xA1}, Fails(kSubscript)},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(Decode(Korean::BytesToEntities, c.bytes), c.expected) << Describe(c.bytes);
  }
}

TEST(KoreanDecoder, PositionOverflowsPast32767) {
  // Puts `singles` letters before the tail and adds no closing zeros, so the tail starts exactly
  // at position `singles`.
  const auto run = [](std::size_t singles, std::vector<std::uint8_t> tail) {
    std::vector<std::uint8_t> bytes(singles, 0x41);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return Decode(Korean::BytesToEntities, bytes);
  };
  // The step that reads the 0 at position 32767 still advances the position.
  EXPECT_EQ(run(32767, {0}), Fails(ErrorNumber::Overflow));
  // One letter fewer puts the 0 at position 32766; stepping past it gives 32767, the largest
  // position that still fits.
  EXPECT_EQ(run(32766, {0}), Ok(Repeat(Ref(65), 32766)));
  // A pair takes two positions: its trail at 32766 leaves the closing 0 at 32767.
  EXPECT_EQ(run(32765, {0xB0, 0xA1, 0}), Fails(ErrorNumber::Overflow));
  // The lead is at 32764, its trail at 32765 and the 0 at 32766, so the last step again reaches
  // 32767 and no further.
  EXPECT_EQ(run(32764, {0xB0, 0xA1, 0}), Ok(Repeat(Ref(65), 32764) + Ref(44032)));
  // A lead at 32767 overflows before its trail is read.
  EXPECT_EQ(run(32767, {0xB0, 0xFF}), Fails(ErrorNumber::Overflow));
}

// ---------------------------------------------------------------------------------------
// ToString949

TEST(ToString949, Conversions) {
  // Builds the longest input that still converts here: 4095 pairs are 8190 groups of four
  // characters, and the final 0x41 brings the text to 32764. Three more characters make 32767,
  // which overflows.
  std::vector<std::uint8_t> pairs;
  for (int i = 0; i < 4095; ++i) pairs.insert(pairs.end(), {0xB0, 0xA1});
  const std::u16string longPairs = HexText(pairs) + u"0x41";
  ASSERT_EQ(longPairs.size(), 32764u);

  const std::vector<std::pair<std::u16string, Decoded>> cases = {
      {u"0xB00xA10x41", Ok(Ref(44032) + Ref(65))},
      {u"", Ok("")},
      {u"0x410xB0", Ok(Ref(65))},  // the lead meets the closing zero
      {u"0x410xB0 ", Ok(Ref(65))},
      {u"0xFF0x41", Ok(Ref(63735) + Ref(65))},
      {u"0xC90xA10xC90xFE0xFE0xA10xFE0xFE", Ok(Ref(57344) + Ref(57437) + Ref(57438) + Ref(57531))},
      {u"0xD10xE20xD50xA50xE40xC50xE80xF9", Ok(Ref(63764) + Ref(63836) + Ref(27138) + Ref(63935))},
      {u"0xA10xAA0xA10xAB0xA10xAD", Ok(Ref(8213) + Ref(8741) + Ref(8764))},
      {u"0x410xA20xE80x42", Ok(Ref(65))},
      {u"0xA10xA00xA10xA1", Ok(Ref(51470) + Ref(12288))},
      {u"0x410xB00x3F", Fails(ErrorNumber::SubscriptOutOfRange)},
      {u"0x410xFD0xFF0x42", Fails(ErrorNumber::SubscriptOutOfRange)},
      {longPairs, Ok(Repeat(Ref(44032), 4095) + Ref(65))},
      {longPairs + u"0x4", Fails(ErrorNumber::Overflow)},  // 32767 characters
  };
  // The long inputs would flood a failure message, so at most the first 40 characters are shown.
  // Copying them into a narrow string keeps them readable because the inputs are plain ASCII.
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(Call(Method::ToString949, input), expected)
        << std::string(input.begin(), input.begin() + std::min<std::ptrdiff_t>(40, std::ssize(input)));
  }
}

}  // namespace
}  // namespace tessarine
