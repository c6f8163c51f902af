#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "big5/ChineseBig5.h"

namespace tessarine {
namespace {

using testing::Closed;
using testing::Decode;
using testing::Decoded;
using testing::Fails;
using testing::HexText;
using testing::Ok;

using testing::Ref;

// A cell named as in Big5 charts: 0xA440 is lead 0xA4, trail 0x40.
std::uint16_t Cell(unsigned cell) {
  return ChineseBig5::CodeTable.At(static_cast<std::uint8_t>(cell >> 8), static_cast<std::uint8_t>(cell & 0xFF));
}

// The cells from `first` on, lead by lead over the trails 0x40..0x7E and 0xA1..0xFE.
std::vector<unsigned> CellsFrom(unsigned first, std::size_t count) {
  std::vector<unsigned> cells;
  for (unsigned cell = first; cells.size() < count; ++cell) {
    const unsigned trail = cell & 0xFF;
    if (trail == 0x7F) cell += 0xA1 - 0x7F;
    if (trail == 0xFF) cell += 0x100 + 0x40 - 0xFF;
    cells.push_back(cell);
  }
  return cells;
}

// Pairs that code page 950 maps: the trails 0x40..0x7E and 0xA1..0xFE of every lead, but
// under lead 0xA3 only up to 0xBF and 0xE1.
bool Mapped(unsigned lead, unsigned trail) {
  if (trail >= 0x7F && trail <= 0xA0) return false;
  return lead != 0xA3 || trail <= 0xBF || trail == 0xE1;
}

std::string Describe(const std::vector<std::uint8_t>& bytes) {
  const std::u16string text = HexText(bytes);
  return {text.begin(), text.end()};
}

struct Case {
  std::vector<std::uint8_t> bytes;
  Decoded expected;
};

void ExpectDecodes(const std::vector<Case>& cases, bool close) {
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(ChineseBig5::BytesToEntities, close ? Closed(c.bytes) : c.bytes), c.expected) << Describe(c.bytes);
  }
}

TEST(ChineseBig5Decoding, SingleBytesAndPairs) {
  ExpectDecodes(
      {
          {{}, Ok("")},
          {{0x01, 0x7F, 0x80}, Ok("&#1;&#127;&#128;")},
          {{0x41, 0xFF, 0x42}, Ok("&#65;&#63736;&#66;")},  // 0xFF is a character of its own
          {{0xA4, 0x40}, Ok("&#19968;")},
          {{0xA1, 0x40}, Ok("&#12288;")},
          {{0xA1, 0x41}, Ok("&#65292;")},  // 0x8000 or more comes out unsigned
          {{0xA4, 0x7E}, Ok("&#25165;")},
          {{0xA4, 0xA1}, Ok("&#19985;")},
          {{0xA3, 0xE1}, Ok("&#8364;")},
          {{0x81, 0x40}, Ok("&#61112;")},  // first cell of the table
          {{0xFE, 0xFE}, Ok("&#58128;")},  // last cell
          // The byte after a lead is a trail even where it could lead; the next byte
          // starts a new step whatever its value.
          {{0xA2, 0xA4, 0xA4, 0x40, 0x41}, Ok("&#9552;&#19968;&#65;")},
          {{0xA2, 0xFE, 0xA3, 0x40}, Ok("&#65366;&#65367;")},
      },
      true);
}

TEST(ChineseBig5Decoding, ZeroCodesEndTheConversionSilently) {
  ExpectDecodes(
      {
          {{0x41, 0x00, 0x42}, Ok("&#65;")},
          {{0xA4, 0x00, 0x41}, Ok("")},  // a lead before a zero byte is dropped
          {{0x41, 0xA4}, Ok("&#65;")},   // a lead meets the closing zero
          {{0x41, 0xA4, 0x7F, 0x42}, Ok("&#65;")},
          {{0x41, 0xA4, 0xA0, 0x42}, Ok("&#65;")},
          {{0x41, 0xA3, 0xC0, 0x42}, Ok("&#65;")},
          {{0x41, 0xA3, 0xE0, 0x42}, Ok("&#65;")},
          {{0x41, 0xA3, 0xE2, 0x42}, Ok("&#65;")},
          {{0x41, 0xA3, 0xFE, 0x42}, Ok("&#65;")},
          {{0x41, 0xC6, 0x7F, 0x42}, Ok("&#65;")},
          {{0x41, 0xC6, 0xA0, 0x42}, Ok("&#65;")},
          {{0x41, 0xFA, 0x7F, 0x42}, Ok("&#65;")},
          {{0x41, 0x81, 0xA0, 0x42}, Ok("&#65;")},
          {{0x41, 0xC8, 0x80, 0x42}, Ok("&#65;")},
      },
      true);
}

TEST(ChineseBig5Decoding, TrailsOutsideTheTableFail) {
  ExpectDecodes(
      {
          {{0x41, 0xA4, 0x3F}, Fails(ErrorNumber::SubscriptOutOfRange)},  // no partial text
          {{0xA4, 0x01}, Fails(ErrorNumber::SubscriptOutOfRange)},
          {{0xA4, 0xFF}, Fails(ErrorNumber::SubscriptOutOfRange)},  // 0xFF after a lead is a trail
          {{0x81, 0x3F}, Fails(ErrorNumber::SubscriptOutOfRange)},
          {{0xFE, 0xFF}, Fails(ErrorNumber::SubscriptOutOfRange)},
      },
      true);
  // Bytes without the closing zero: reading past them is the subscript error.
  ExpectDecodes(
      {{{0x41}, Fails(ErrorNumber::SubscriptOutOfRange)}, {{0x41, 0xA4}, Fails(ErrorNumber::SubscriptOutOfRange)}},
      false);
}

TEST(ChineseBig5Decoding, PositionPast32767Overflows) {
  std::vector<std::uint8_t> bytes(32767, 0x41);
  bytes.push_back(0);
  EXPECT_EQ(Decode(ChineseBig5::BytesToEntities, bytes), Fails(ErrorNumber::Overflow));
  bytes.back() = 0xA4;  // the advance past a lead at 32767 overflows before the trail
  bytes.push_back(0x40);
  bytes.push_back(0);
  EXPECT_EQ(Decode(ChineseBig5::BytesToEntities, bytes), Fails(ErrorNumber::Overflow));
}

// Every pair inside the table's bounds, followed by 0x41: a mapped pair gives the
// reference of its cell and decoding goes on; any other ends the conversion, no error.
TEST(ChineseBig5Decoding, EveryPairInBounds) {
  int decoded = 0;
  int ended = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::uint16_t cell = Cell(lead << 8 | trail);
      const Decoded got = Decode(ChineseBig5::BytesToEntities,
                                 Closed({static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail), 0x41}));
      if (Mapped(lead, trail)) {
        ++decoded;
        ASSERT_NE(cell, 0) << std::hex << lead << trail;
        ASSERT_EQ(got, Ok(Ref(cell) + "&#65;")) << std::hex << lead << trail;
      } else {
        ++ended;
        ASSERT_EQ(cell, 0) << std::hex << lead << trail;
        ASSERT_EQ(got, Ok("")) << std::hex << lead << trail;
      }
    }
  }
  EXPECT_EQ(decoded, 19720);
  EXPECT_EQ(ended, 4346);
}

TEST(ChineseBig5Table, ValuesAndSharedCodePoints) {
  std::map<std::uint16_t, std::vector<unsigned>> holders;
  int high = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (const std::uint16_t value = Cell(lead << 8 | trail); value != 0) {
        holders[value].push_back(lead << 8 | trail);
        if (value >= 0x8000) ++high;
      }
    }
  }
  EXPECT_EQ(high, 11274);
  EXPECT_EQ(holders.size(), 19710u);
  EXPECT_EQ(holders.begin()->first, 0x00A7);
  EXPECT_EQ(holders.rbegin()->first, 0xFFE5);

  const std::map<std::uint16_t, std::vector<unsigned>> shared = {
      {0x2550, {0xA2A4, 0xF9F9}}, {0x255E, {0xA2A5, 0xF9E9}}, {0x2561, {0xA2A7, 0xF9EB}}, {0x256A, {0xA2A6, 0xF9EA}},
      {0x256D, {0xA27E, 0xF9FA}}, {0x256E, {0xA2A1, 0xF9FB}}, {0x256F, {0xA2A3, 0xF9FD}}, {0x2570, {0xA2A2, 0xF9FC}},
      {0x5341, {0xA2CC, 0xA451}}, {0x5345, {0xA2CE, 0xA4CA}},
  };
  std::map<std::uint16_t, std::vector<unsigned>> twice;
  for (const auto& [value, cells] : holders) {
    if (cells.size() > 1) twice[value] = cells;
  }
  EXPECT_EQ(twice, shared);

  // Values other Big5 mappings use, and the code point of byte 0xFF: in no cell.
  for (const std::uint16_t absent :
       std::initializer_list<std::uint16_t>{0x2022, 0xFF64, 0x203E, 0x223C, 0x2641, 0x2609, 0x00A5, 0x00A2, 0x00A3,
                                            0x3038, 0x3039, 0x303A, 0x5F5E, 0xFFED, 0xF8F8}) {
    EXPECT_EQ(holders.count(absent), 0u) << std::hex << absent;
  }
}

// Cells where Big5 mappings differ, and the first and last cells of the regions.
TEST(ChineseBig5Table, TellingCells) {
  const std::vector<std::pair<unsigned, std::uint16_t>> cells = {
      {0xA140, 0x3000}, {0xA145, 0x2027}, {0xA14E, 0xFE51}, {0xA1C2, 0x00AF}, {0xA1E3, 0xFF5E}, {0xA1F2, 0x2295},
      {0xA1F3, 0x2299}, {0xA1FE, 0xFF0F}, {0xA240, 0xFF3C}, {0xA241, 0x2215}, {0xA242, 0xFE68}, {0xA244, 0xFFE5},
      {0xA246, 0xFFE0}, {0xA247, 0xFFE1}, {0xA2CC, 0x5341}, {0xA2CD, 0x5344}, {0xA2CE, 0x5345}, {0xA3BF, 0x02CB},
      {0xA3E1, 0x20AC}, {0xA440, 0x4E00}, {0xA461, 0x5140}, {0xC074, 0x9F9C}, {0xC255, 0x5F5D}, {0xC67E, 0x7C72},
      {0xC940, 0x4E42}, {0xC94A, 0xFA0C}, {0xDCD1, 0x55C0}, {0xDDFC, 0xFA0D}, {0xF9A1, 0x9FA4}, {0xF9D5, 0x9F98},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(Cell(cell), value) << std::hex << cell;

  // The extension row F9D6..F9FE: seven hanzi, three frames of box drawing, the double
  // lines, the arcs and the dark shade.
  const std::vector<std::uint16_t> extensionRow = {
      0x7881, 0x92B9, 0x88CF, 0x58BB, 0x6052, 0x7CA7, 0x5AFA, 0x2554, 0x2566, 0x2557, 0x2560, 0x256C, 0x2563, 0x255A,
      0x2569, 0x255D, 0x2552, 0x2564, 0x2555, 0x255E, 0x256A, 0x2561, 0x2558, 0x2567, 0x255B, 0x2553, 0x2565, 0x2556,
      0x255F, 0x256B, 0x2562, 0x2559, 0x2568, 0x255C, 0x2551, 0x2550, 0x256D, 0x256E, 0x2570, 0x256F, 0x2593,
  };
  std::vector<std::uint16_t> row;
  for (unsigned cell = 0xF9D6; cell <= 0xF9FE; ++cell) row.push_back(Cell(cell));
  EXPECT_EQ(row, extensionRow);
}

// Runs of the symbol area in which each next cell holds the next code point, across the
// unmapped trails and the leads.
TEST(ChineseBig5Table, SymbolRuns) {
  struct Run {
    unsigned first;
    std::size_t count;
    std::uint16_t value;
  };
  const std::vector<Run> runs = {
      {0xA151, 4, 0xFE54},  {0xA17D, 6, 0xFE59},  {0xA1DE, 5, 0xFE62},  {0xA262, 8, 0x2581},  {0xA2AF, 10, 0xFF10},
      {0xA2B9, 10, 0x2160}, {0xA2C3, 9, 0x3021},  {0xA2CF, 26, 0xFF21}, {0xA2E9, 26, 0xFF41}, {0xA344, 17, 0x0391},
      {0xA355, 7, 0x03A3},  {0xA35C, 17, 0x03B1}, {0xA36D, 7, 0x03C3},  {0xA374, 37, 0x3105},
  };
  for (const Run& run : runs) {
    const std::vector<unsigned> cells = CellsFrom(run.first, run.count);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(std::size_t{Cell(cells[i])}, run.value + i) << std::hex << cells[i];
    }
  }
}

// The user-defined areas take U+E000..U+F848 in four runs, counted from FA40 on.
TEST(ChineseBig5Table, UserDefinedAreas) {
  struct Run {
    unsigned first;
    std::size_t count;
  };
  unsigned counter = 0xE000;
  for (const Run& run : {Run{0xFA40, 785}, Run{0x8E40, 2983}, Run{0x8140, 2041}, Run{0xC6A1, 408}}) {
    for (const unsigned cell : CellsFrom(run.first, run.count)) {
      ASSERT_EQ(unsigned{Cell(cell)}, counter++) << std::hex << cell;
    }
  }
  EXPECT_EQ(counter, 0xF849u);

  const std::vector<std::pair<unsigned, std::uint16_t>> seams = {
      {0xFA40, 0xE000}, {0xFA7E, 0xE03E}, {0xFAA1, 0xE03F}, {0xFAFE, 0xE09C}, {0xFB40, 0xE09D},
      {0xFEFE, 0xE310}, {0x8E40, 0xE311}, {0xA0FE, 0xEEB7}, {0x8140, 0xEEB8}, {0x8DFE, 0xF6B0},
      {0xC67E, 0x7C72}, {0xC6A1, 0xF6B1}, {0xC6FE, 0xF70E}, {0xC740, 0xF70F}, {0xC8FE, 0xF848},
  };
  for (const auto& [cell, value] : seams) EXPECT_EQ(Cell(cell), value) << std::hex << cell;

  // No other cell holds a private use code point.
  int privateUse = 0;
  for (const std::uint16_t value : ChineseBig5::CodeTable.cells) {
    if (value >= 0xE000 && value <= 0xF8FF) ++privateUse;
  }
  EXPECT_EQ(privateUse, 6217);
}

TEST(ToString950, ConvertsHexText) {
  const std::vector<std::pair<std::u16string, Decoded>> cases = {
      {u"", Ok("")},
      {u"0xA40x400x41", Ok("&#19968;&#65;")},
      {u"0x410xFF0xA30xE1", Ok("&#65;&#63736;&#8364;")},
      {u"0xC90x4A0xDD0xFC", Ok("&#64012;&#64013;")},
      {u"0xFA0x400xC80xFE", Ok("&#57344;&#63560;")},
      {u"0x410xA4", Ok("&#65;")},
      {u"0x410xA40x7F0x42", Ok("&#65;")},
      {u"0x410xA40x3F", Fails(ErrorNumber::SubscriptOutOfRange)},
      {u"0xA40x4", Fails(ErrorNumber::SubscriptOutOfRange)},  // a group of three: trail 0x04
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(testing::Call(Method::ToString950, input), expected) << std::string(input.begin(), input.end());
  }
}

}  // namespace
}  // namespace tessarine
