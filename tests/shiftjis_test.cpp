#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "shiftjis/Japanese.h"

namespace tessarine {
namespace {

using testing::Call;
using testing::Closed;
using testing::Decode;
using testing::Decoded;
using testing::Fails;
using testing::HexText;
using testing::Ok;

using Bytes = std::vector<std::uint8_t>;

struct Case {
  Bytes bytes;
  Decoded expected;
};

std::string Label(const Bytes& bytes) {
  const std::u16string text = HexText(bytes);
  return {text.begin(), text.end()};
}

const Decoded kSubscript = Fails(ErrorNumber::SubscriptOutOfRange);

// The decoder on the bytes of a ByteArray, before its closing zeros.
TEST(JapaneseBytesToEntities, SingleBytesAndPairs) {
  const std::vector<Case> cases = {
      {{}, Ok("")},
      {{0x41, 0x42, 0x43}, Ok("&#65;&#66;&#67;")},
      // 0x1A, 0x1C and 0x7F trade places; their neighbours keep their values.
      {{0x1A, 0x1C, 0x7F}, Ok("&#28;&#127;&#26;")},
      {{0x19, 0x1B, 0x1D, 0x5C, 0x7E}, Ok("&#25;&#27;&#29;&#92;&#126;")},
      {{0xA1, 0xB1, 0xDE, 0xDF}, Ok("&#65377;&#65393;&#65438;&#65439;")},
      {{0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x41}, Ok("&#128;&#160;&#253;&#254;&#255;&#65;")},
      {{0x82, 0xA0}, Ok("&#12354;")},
      {{0x88, 0x9F}, Ok("&#20124;")},
      {{0x8C, 0xEA}, Ok("&#35486;")},  // U+8A9E, above 0x7FFF
      {{0x83, 0xA1}, Ok("&#915;")},
      {{0x87, 0x54}, Ok("&#8544;")},
      {{0xFA, 0x4A}, Ok("&#8544;")},
      {{0xF0, 0x80}, Ok("&#57407;")},
      // The first and last bytes of both lead ranges.
      {{0x81, 0x40}, Ok("&#12288;")},
      {{0x9F, 0xFC}, Ok("&#28364;")},
      {{0xE0, 0x40}, Ok("&#28478;")},
      {{0xFC, 0x4B}, Ok("&#40657;")},
      // A trail byte is a trail byte, whatever it would be on its own.
      {{0x82, 0x82}, Ok("&#65346;")},
      {{0x82, 0xA1}, Ok("&#12355;")},
      {{0x82, 0xA0, 0xB1, 0x41}, Ok("&#12354;&#65393;&#65;")},
      {{0x41, 0x82, 0xA0, 0x42}, Ok("&#65;&#12354;&#66;")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(Japanese::BytesToEntities, Closed(c.bytes)), c.expected) << Label(c.bytes);
  }
}

TEST(JapaneseBytesToEntities, ZeroCodeEndsTheTextWithoutError) {
  const std::vector<Case> cases = {
      // A lead byte before the closing zero, or before any zero, yields nothing.
      {{0x41, 0x82}, Ok("&#65;")},
      {{0x41, 0x9F}, Ok("&#65;")},
      {{0x41, 0xE0}, Ok("&#65;")},
      {{0x41, 0xFC}, Ok("&#65;")},
      {{0x41, 0x82, 0x00, 0x42}, Ok("&#65;")},
      {{0x41, 0x00, 0x42}, Ok("&#65;")},
      // Empty cells: trails 0x7F, 0xFD, 0xFE, a lead without cells, the end of lead 0xFC.
      {{0x41, 0x81, 0x7F, 0x42}, Ok("&#65;")},
      {{0xF0, 0xFD}, Ok("")},
      {{0x88, 0xFE}, Ok("")},
      {{0x85, 0x40}, Ok("")},
      {{0xFC, 0x4C}, Ok("")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(Japanese::BytesToEntities, Closed(c.bytes)), c.expected) << Label(c.bytes);
  }
}

TEST(JapaneseBytesToEntities, TrailOutsideTheTableFails) {
  const std::vector<Bytes> cases = {
      {0x82, 0x3F},
      {0x82, 0x01},
      {0x82, 0xFF},
      {0x81, 0x1A},
      {0xFC, 0xFF},
      {0x41, 0x82, 0x01},
      {0x82, 0xA0, 0xE0, 0x3F},
  };
  for (const Bytes& bytes : cases) {
    EXPECT_EQ(Decode(Japanese::BytesToEntities, Closed(bytes)), kSubscript) << Label(bytes);
  }
}

// Byte runs that no parsed InputText makes: no closing zeros, or more than 32767 bytes.
TEST(JapaneseBytesToEntities, BoundsAndPositionLimit) {
  EXPECT_EQ(Decode(Japanese::BytesToEntities, Bytes{}), kSubscript);
  EXPECT_EQ(Decode(Japanese::BytesToEntities, Bytes{0x41}), kSubscript);
  EXPECT_EQ(Decode(Japanese::BytesToEntities, Bytes{0x41, 0x82}), kSubscript);

  std::string longest;
  for (int i = 0; i < 32766; ++i) longest += "&#65;";
  Bytes bytes(32766, 0x41);
  EXPECT_EQ(Decode(Japanese::BytesToEntities, Closed(bytes)), Ok(longest));

  // A zero at position 32767, read as a byte or as a trail, leaves no room for the
  // advance after it; a lead byte there cannot advance to its trail.
  const Decoded overflow = Fails(ErrorNumber::Overflow);
  bytes.push_back(0x41);
  EXPECT_EQ(Decode(Japanese::BytesToEntities, Closed(bytes)), overflow);
  bytes.back() = 0x82;
  EXPECT_EQ(Decode(Japanese::BytesToEntities, Closed(bytes)), overflow);
  bytes.back() = 0x41;
  bytes.push_back(0x82);
  bytes.push_back(0xA0);
  EXPECT_EQ(Decode(Japanese::BytesToEntities, Closed(bytes)), overflow);
}

// Whole calls: hex text in, references out.
TEST(ToString932, ConvertsHexText) {
  const std::vector<Case> cases = {
      {{0x82, 0xA0, 0xB1, 0x41}, Ok("&#12354;&#65393;&#65;")},
      // Where code page 932 departs from the usual JIS X 0208 mapping, and two neighbours.
      {{0x81, 0x5F}, Ok("&#65340;")},
      {{0x81, 0x60}, Ok("&#65374;")},
      {{0x81, 0x61}, Ok("&#8741;")},
      {{0x81, 0x7C}, Ok("&#65293;")},
      {{0x81, 0x91}, Ok("&#65504;")},
      {{0x81, 0x92}, Ok("&#65505;")},
      {{0x81, 0xCA}, Ok("&#65506;")},
      {{0x81, 0x5C}, Ok("&#8213;")},
      // Pairs that share a code point each decode to it.
      {{0xEE, 0xF9, 0xFA, 0x54}, Ok("&#65506;&#65506;")},
      {{0x81, 0xE6, 0x87, 0x9A, 0xFA, 0x5B}, Ok("&#8757;&#8757;&#8757;")},
      {{0x81, 0xE0, 0x87, 0x90}, Ok("&#8786;&#8786;")},
      {{0xED, 0x40, 0xFA, 0x5C}, Ok("&#32394;&#32394;")},
      {{0xEE, 0xEC, 0xFC, 0x4B}, Ok("&#40657;&#40657;")},
      // NEC row 13: first and last cells, and its holes.
      {{0x87, 0x40}, Ok("&#9312;")},
      {{0x87, 0x9C}, Ok("&#8746;")},
      {{0x87, 0x5E}, Ok("")},
      {{0x87, 0x76}, Ok("")},
      // The user-defined area skips trail 0x7F and runs on from lead to lead.
      {{0xF0, 0x40}, Ok("&#57344;")},
      {{0xF0, 0x7E}, Ok("&#57406;")},
      {{0xF0, 0x80}, Ok("&#57407;")},
      {{0xF0, 0xFC}, Ok("&#57531;")},
      {{0xF1, 0x40}, Ok("&#57532;")},
      {{0xF9, 0xFC}, Ok("&#59223;")},
      {{0x41, 0xF0, 0x7F, 0x42}, Ok("&#65;")},
      {{0x41, 0x85, 0x40, 0x42}, Ok("&#65;")},
      {{0xEE, 0xED}, Ok("")},
      {{0xEE, 0xEE}, Ok("")},
      {{0x88, 0xFD}, Ok("")},
      {{0x8C, 0xEA}, Ok("&#35486;")},
      {{0x81, 0x8F}, Ok("&#65509;")},
      // The last JIS X 0208 cell, and the hole after it.
      {{0xEA, 0xA4}, Ok("&#29081;")},
      {{0xEA, 0xA5}, Ok("")},
      {{0x41, 0x82, 0x01}, kSubscript},
      {{0x82, 0xA0, 0x41, 0x82, 0xFF}, kSubscript},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(Method::ToString932, HexText(c.bytes)), c.expected) << Label(c.bytes);
  }
}

TEST(ToString932, BadTrailAfterValidTextReturnsNoText) {
  const ConversionResult result = Tessarine::Convert(Method::ToString932, HexText({0x82, 0xA0, 0x41, 0x82, 0x3F}));
  EXPECT_EQ(result.error, ErrorNumber::SubscriptOutOfRange);
  EXPECT_EQ(result.Hresult(), static_cast<std::int32_t>(0x800A0009u));
  EXPECT_FALSE(result.text.has_value());
}

// The table itself, cell by cell.
std::map<std::uint16_t, std::uint16_t> SetCells() {
  std::map<std::uint16_t, std::uint16_t> cells;  // pair 0xLLTT -> code point
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::uint16_t value =
          Japanese::CodeTable.At(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      if (value != 0) cells[static_cast<std::uint16_t>(lead << 8 | trail)] = value;
    }
  }
  return cells;
}

// Trail bytes written as runs: "40..7E 80..FC".
std::string Runs(const std::set<unsigned>& trails) {
  std::string text;
  char buffer[16];
  for (auto it = trails.begin(); it != trails.end();) {
    unsigned last = *it;
    auto next = std::next(it);
    while (next != trails.end() && *next == last + 1) last = *next++;
    if (*it == last) {
      std::snprintf(buffer, sizeof buffer, "%02X", *it);
    } else {
      std::snprintf(buffer, sizeof buffer, "%02X..%02X", *it, last);
    }
    if (!text.empty()) text += ' ';
    text += buffer;
    it = next;
  }
  return text;
}

TEST(JapaneseTable, ShapeLeadByLead) {
  EXPECT_EQ(&Japanese::LoadTable(), &Japanese::CodeTable);
  constexpr const char* kFull = "40..7E 80..FC";
  struct Row {
    unsigned firstLead, lastLead;
    const char* trails;
  };
  const std::vector<Row> rows = {
      {0x81, 0x81, "40..7E 80..AC B8..BF C8..CE DA..E8 F0..F7 FC"},
      {0x82, 0x82, "4F..58 60..79 81..9A 9F..F1"},
      {0x83, 0x83, "40..7E 80..96 9F..B6 BF..D6"},
      {0x84, 0x84, "40..60 70..7E 80..91 9F..BE"},
      {0x87, 0x87, "40..5D 5F..75 7E 80..9C"},
      {0x88, 0x88, "9F..FC"},
      {0x89, 0x97, kFull},
      {0x98, 0x98, "40..72 9F..FC"},
      {0x99, 0x9F, kFull},
      {0xE0, 0xE9, kFull},
      {0xEA, 0xEA, "40..7E 80..A4"},
      {0xED, 0xED, kFull},
      {0xEE, 0xEE, "40..7E 80..EC EF..FC"},
      {0xF0, 0xFB, kFull},
      {0xFC, 0xFC, "40..4B"},
  };
  std::map<unsigned, std::string> expected;  // leads not named have no cell
  for (const Row& row : rows) {
    for (unsigned lead = row.firstLead; lead <= row.lastLead; ++lead) expected[lead] = row.trails;
  }
  std::map<unsigned, std::set<unsigned>> trails;
  for (const auto& [pair, value] : SetCells()) trails[pair >> 8u].insert(pair & 0xFFu);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    EXPECT_EQ(Runs(trails[lead]), expected[lead]) << std::hex << lead;
  }
}

TEST(JapaneseTable, GroupCounts) {
  struct Group {
    const char* name;
    std::set<unsigned> leads;
    std::size_t cells, highCells;  // highCells: code points of 0x8000 or more
    std::uint16_t lowest, highest;
  };
  std::set<unsigned> jis;
  for (unsigned lead : {0x81u, 0x82u, 0x83u, 0x84u}) jis.insert(lead);
  for (unsigned lead = 0x88; lead <= 0x9F; ++lead) jis.insert(lead);
  for (unsigned lead = 0xE0; lead <= 0xEA; ++lead) jis.insert(lead);
  std::set<unsigned> userDefined;
  for (unsigned lead = 0xF0; lead <= 0xF9; ++lead) userDefined.insert(lead);
  const std::vector<Group> groups = {
      {"JIS X 0208", jis, 6879, 2278, 0x00A7, 0xFFE5},
      {"NEC row 13", {0x87}, 83, 0, 0x2116, 0x33CD},
      {"NEC-selected IBM extensions", {0xED, 0xEE}, 374, 145, 0x2170, 0xFFE4},
      {"IBM extensions", {0xFA, 0xFB, 0xFC}, 388, 145, 0x2116, 0xFFE4},
      {"user-defined area", userDefined, 1880, 1880, 0xE000, 0xE757},
  };
  const auto cells = SetCells();
  EXPECT_EQ(cells.size(), 9604u);
  std::size_t grouped = 0;
  for (const Group& group : groups) {
    std::size_t count = 0, high = 0;
    std::uint16_t lowest = 0xFFFF, highest = 0;
    for (const auto& [pair, value] : cells) {
      if (!group.leads.count(pair >> 8u)) continue;
      ++count;
      high += value >= 0x8000;
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
    grouped += count;
    EXPECT_EQ(count, group.cells) << group.name;
    EXPECT_EQ(high, group.highCells) << group.name;
    EXPECT_EQ(lowest, group.lowest) << group.name;
    EXPECT_EQ(highest, group.highest) << group.name;
  }
  EXPECT_EQ(grouped, cells.size());
}

TEST(JapaneseTable, UserDefinedAreaFollowsItsRule) {
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::uint16_t value =
          Japanese::CodeTable.At(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      unsigned expected = 0;
      if (lead >= 0xF0 && lead <= 0xF9 && trail != 0x7F && trail <= 0xFC) {
        expected = 0xE000 + (lead - 0xF0) * 188 + (trail - 0x40) - (trail >= 0x80 ? 1 : 0);
      }
      // Private use code points appear nowhere else.
      const bool privateUse = value >= 0xE000 && value <= 0xF8FF;
      if (expected != 0 || privateUse) {
        EXPECT_EQ(value, expected) << std::hex << lead << ' ' << trail;
      }
    }
  }
}

TEST(JapaneseTable, SharedCodePoints) {
  std::map<std::uint16_t, std::set<std::uint16_t>> pairsOf;
  for (const auto& [pair, value] : SetCells()) pairsOf[value].insert(pair);
  EXPECT_EQ(pairsOf.size(), 9206u);
  std::map<std::size_t, std::size_t> codePointsBySharing;
  for (const auto& [value, pairs] : pairsOf) {
    if (pairs.size() > 1) ++codePointsBySharing[pairs.size()];
  }
  EXPECT_EQ(codePointsBySharing, (std::map<std::size_t, std::size_t>{{2, 394}, {3, 2}}));

  // Every cell of these code points.
  const std::map<std::uint16_t, std::set<std::uint16_t>> shared = {
      {0x2235, {0x81E6, 0x879A, 0xFA5B}},
      {0xFFE2, {0x81CA, 0xEEF9, 0xFA54}},
      // IBM extensions that share with NEC row 13.
      {0x2116, {0x8782, 0xFA59}},
      {0x2121, {0x8784, 0xFA5A}},
      {0x2160, {0x8754, 0xFA4A}},
      {0x2169, {0x875D, 0xFA53}},
      {0x3231, {0x878A, 0xFA58}},
      // NEC row 13 cells that share with JIS X 0208.
      {0x2252, {0x81E0, 0x8790}},
      {0x2261, {0x81DF, 0x8791}},
      {0x222B, {0x81E7, 0x8792}},
      {0x221A, {0x81E3, 0x8795}},
      {0x22A5, {0x81DB, 0x8796}},
      {0x2220, {0x81DA, 0x8797}},
      {0x2229, {0x81BF, 0x879B}},
      {0x222A, {0x81BE, 0x879C}},
      // NEC-selected IBM extensions that share with IBM extensions.
      {0x7E8A, {0xED40, 0xFA5C}},
      {0x9ED1, {0xEEEC, 0xFC4B}},
      {0x2170, {0xEEEF, 0xFA40}},
  };
  for (const auto& [value, pairs] : shared) {
    EXPECT_EQ(pairsOf[value], pairs) << std::hex << value;
  }

  // Every NEC-selected cell has an IBM extension twin; the 14 IBM extension code points
  // without one are NEC row 13's.
  auto inLeads = [](std::uint16_t pair, unsigned first, unsigned last) {
    return (pair >> 8u) >= first && (pair >> 8u) <= last;
  };
  std::set<std::uint16_t> ibmOnly;
  for (const auto& [value, pairs] : pairsOf) {
    bool necSelected = false, ibm = false, necRow = false;
    for (const std::uint16_t pair : pairs) {
      necSelected |= inLeads(pair, 0xED, 0xEE);
      ibm |= inLeads(pair, 0xFA, 0xFC);
      necRow |= inLeads(pair, 0x87, 0x87);
    }
    EXPECT_TRUE(!necSelected || ibm) << std::hex << value;
    if (ibm && !necSelected) {
      ibmOnly.insert(value);
      EXPECT_TRUE(necRow) << std::hex << value;
    }
  }
  EXPECT_EQ(ibmOnly.size(), 14u);
}

}  // namespace
}  // namespace tessarine
