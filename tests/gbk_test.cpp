#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "gbk/Chinese.h"

namespace tessarine {
namespace {

using testing::Call;
using testing::Closed;
using testing::Decode;
using testing::Decoded;
using testing::Fails;
using testing::HexText;
using testing::Ok;

struct Case {
  std::vector<std::uint8_t> bytes;
  std::string text;
};

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    out += ' ';
  }
  return out;
}

// Each case through the decoder (its ByteArray closed by two zeros) and through
// ToString936 with the hex text of the bytes.
void ExpectConversions(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(Chinese::BytesToEntities, Closed(c.bytes)), Ok(c.text)) << Hex(c.bytes);
    EXPECT_EQ(Call(Method::ToString936, HexText(c.bytes)), Ok(c.text)) << Hex(c.bytes);
  }
}

TEST(Gbk, SingleBytesAndPairs) {
  ExpectConversions({
      {{}, ""},
      {{0x41, 0x42, 0x43}, "&#65;&#66;&#67;"},
      {{0x20, 0x0D, 0x0A, 0x09}, "&#32;&#13;&#10;&#9;"},
      {{0x01, 0x50, 0x7F}, "&#1;&#80;&#127;"},
      {{0x80}, "&#8364;"},
      {{0xFF}, "&#63733;"},
      {{0x80, 0x80}, "&#8364;&#8364;"},
      {{0x41, 0x80, 0x42}, "&#65;&#8364;&#66;"},  // 0x80 is a single byte, not a lead byte
      {{0x41, 0xFF, 0x42}, "&#65;&#63733;&#66;"},
      {{0xFF, 0xFF}, "&#63733;&#63733;"},
      {{0x80, 0xD6, 0xD0, 0xFF}, "&#8364;&#20013;&#63733;"},
      {{0xD6, 0xD0, 0xCE, 0xC4}, "&#20013;&#25991;"},
      {{0x41, 0xC4, 0xE3}, "&#65;&#20320;"},
      {{0xD3, 0xEF}, "&#35821;"},  // U+8BED, above 0x7FFF
      {{0xA1, 0xA1, 0xA3, 0xA1}, "&#12288;&#65281;"},
      // Every byte 0x40..0xFE after a lead byte is its trail.
      {{0x81, 0x40}, "&#19970;"},
      {{0x81, 0x41}, "&#19972;"},
      {{0x81, 0x80}, "&#20112;"},
      {{0x81, 0xFE}, "&#20386;"},
      {{0xFE, 0x4F}, "&#64041;"},
      {{0x81, 0x80, 0x80}, "&#20112;&#8364;"},
      {{0xD6, 0xD6, 0xD0}, "&#31181;"},  // D6 D6, then D0 before the closing zero
      {{0xAA, 0xA1}, "&#57344;"},
      {{0xFE, 0xA0}, "&#59492;"},
  });
}

TEST(Gbk, TextEndsAtZeroCodes) {
  ExpectConversions({
      {{0x41, 0xD6}, "&#65;"},  // a lead byte before the closing zero yields nothing
      {{0xD6}, ""},
      {{0x41, 0xD6, 0x00, 0x42}, "&#65;"},
      {{0x41, 0x00, 0x42}, "&#65;"},
      {{0x00, 0x41}, ""},
      {{0x81, 0x7F}, ""},  // the cells of trail 0x7F are 0
      {{0x41, 0xFE, 0x7F, 0x42}, "&#65;"},
      {{0x41, 0xB0, 0x7F, 0x41}, "&#65;"},
  });
}

// A lead byte followed by a byte that cannot be a trail (0x01..0x3F, 0xFF): both bytes are
// dropped and decoding goes on after them; the call never fails for it.
TEST(Gbk, PairWithTrailOutsideTableIsDropped) {
  ExpectConversions({
      {{0x41, 0x81, 0x3F, 0x42}, "&#65;&#66;"},
      {{0x81, 0xFF}, ""},
      {{0x41, 0x81, 0xFF}, "&#65;"},
      {{0x81, 0x01, 0x41}, "&#65;"},  // also when the pair comes first
      {{0xD6, 0xD0, 0xFE, 0x20, 0xD6, 0xD0}, "&#20013;&#20013;"},
      {{0x81, 0xFF, 0xFF}, "&#63733;"},             // the byte after the pair is a byte of its own
      {{0x81, 0xFF, 0x81, 0x30, 0x80}, "&#8364;"},  // two such pairs in a row
      {{0x41, 0x81, 0x3F, 0x00, 0x42}, "&#65;"},    // a zero after the pair still ends the text
      {{0x41, 0x81, 0x3F, 0xD6}, "&#65;"},
  });
  for (const unsigned lead : {0x81u, 0xA1u, 0xD6u, 0xFEu}) {
    for (unsigned trail = 0x01; trail <= 0xFF; trail = trail == 0x3F ? 0xFF : trail + 1) {
      const std::vector<std::uint8_t> bytes{0x41, static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail),
                                            0x42};
      EXPECT_EQ(Call(Method::ToString936, HexText(bytes)), Ok("&#65;&#66;")) << Hex(bytes);
    }
  }
}

// Byte runs not made by the parser: without closing zeros, or too long for a 16-bit
// position. The decoder still raises no error and ends the text where the walk stops.
TEST(Gbk, WalkEndsWithoutErrorAtTheEndOfItsBytes) {
  const std::vector<Case> cases = {
      {{}, ""},
      {{0x41}, "&#65;"},
      {{0x41, 0xD6}, "&#65;"},  // the trail would lie past the end
      {{0x41, 0x81, 0x3F}, "&#65;"},
      {{0xD6, 0xD0}, "&#20013;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(Chinese::BytesToEntities, c.bytes), Ok(c.text)) << Hex(c.bytes);
  }
}

TEST(Gbk, WalkEndsWithoutErrorAtTheLastPosition) {
  std::string references;
  for (int i = 0; i < 32768; ++i) references += "&#65;";
  // Positions 0..32767 are decoded; the walk cannot step past 32767.
  EXPECT_EQ(Decode(Chinese::BytesToEntities, std::vector<std::uint8_t>(40000, 0x41)), Ok(references));

  // A lead byte at position 32767 has no trail position: it yields nothing.
  std::vector<std::uint8_t> bytes(32770, 0x41);
  bytes[32767] = 0xD6;
  bytes[32768] = 0xD0;
  references.resize(references.size() - 5);
  EXPECT_EQ(Decode(Chinese::BytesToEntities, bytes), Ok(references));
}

TEST(Gbk, ToString936FailsOnlyOnOverlongInput) {
  std::u16string longest;
  for (int i = 0; i < 8191; ++i) longest += u"0xD6";
  longest += u"0x";
  std::string text;
  for (int i = 0; i < 4095; ++i) text += "&#31181;";
  EXPECT_EQ(Call(Method::ToString936, longest), Ok(text));  // the last lead meets the closing zero
  EXPECT_EQ(Call(Method::ToString936, longest + u"0"), Fails(ErrorNumber::Overflow));
}

class FailingAllocator final : public ResultAllocator {
 public:
  char16_t* Allocate(std::size_t) noexcept override {
    ++calls;
    return nullptr;
  }
  int calls = 0;
};

TEST(Gbk, ResultThatCannotBeAllocatedFailsTheCall) {
  for (const std::u16string& input : {std::u16string(u""), HexText({0x41, 0xC4, 0xE3})}) {
    FailingAllocator allocator;
    const ErrorNumber error = Tessarine::Convert(Method::ToString936, input, allocator);
    EXPECT_EQ(error, ErrorNumber::OutOfMemory);
    EXPECT_EQ(ToHresult(error), static_cast<std::int32_t>(0x800A0007u));
    EXPECT_EQ(allocator.calls, 1);
  }
}

// --- The table ---

constexpr std::uint8_t kGapTrail = 0x7F;

std::uint16_t Cell(unsigned pair) {
  return Chinese::CodeTable.At(static_cast<std::uint8_t>(pair >> 8), static_cast<std::uint8_t>(pair & 0xFF));
}

TEST(GbkTable, EveryCellButTrail7FIsSetWithItsOwnCodePoint) {
  EXPECT_EQ(&Chinese::LoadTable(), &Chinese::CodeTable);
  std::set<std::uint16_t> codePoints;
  int set = 0;
  int privateUse = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::uint16_t cell = Cell(lead << 8 | trail);
      if (trail == kGapTrail) {
        EXPECT_EQ(cell, 0) << std::hex << lead;
        continue;
      }
      EXPECT_NE(cell, 0) << std::hex << lead << trail;
      ++set;
      codePoints.insert(cell);
      if (cell >= 0xE000 && cell <= 0xF8FF) ++privateUse;
    }
  }
  EXPECT_EQ(set, 23940);
  EXPECT_EQ(codePoints.size(), 23940u);  // no code point stands in two cells
  EXPECT_EQ(privateUse, 2149);
  EXPECT_EQ(*codePoints.begin(), 0x00A4);
  EXPECT_EQ(*codePoints.rbegin(), 0xFFE5);
  // The Private Use Area code points are U+E000..U+E864, each once.
  EXPECT_EQ(*codePoints.lower_bound(0xE000), 0xE000);
  EXPECT_EQ(*std::prev(codePoints.lower_bound(0xF900)), 0xE864);
}

// Walks the pairs first..last in ascending (lead, trail) order, trail 0x7F skipped, over
// the given trails under each lead, and expects consecutive code points from `start`.
// Returns the code point after the last one.
unsigned ExpectRun(unsigned first, unsigned last, unsigned firstTrail, unsigned lastTrail, unsigned start) {
  unsigned expected = start;
  for (unsigned lead = first >> 8; lead <= last >> 8; ++lead) {
    const unsigned from = lead == first >> 8 ? (first & 0xFF) : firstTrail;
    const unsigned to = lead == last >> 8 ? (last & 0xFF) : lastTrail;
    for (unsigned trail = from; trail <= to; ++trail) {
      if (trail == kGapTrail) continue;
      EXPECT_EQ(Cell(lead << 8 | trail), expected) << std::hex << lead << trail;
      ++expected;
    }
  }
  return expected;
}

TEST(GbkTable, UnassignedPairsAreNumberedInFourRuns) {
  EXPECT_EQ(ExpectRun(0xAAA1, 0xAFFE, 0xA1, 0xFE, 0xE000), 0xE233 + 1u);
  EXPECT_EQ(ExpectRun(0xF8A1, 0xFEFE, 0xA1, 0xFE, 0xE234), 0xE4C5 + 1u);
  EXPECT_EQ(ExpectRun(0xA140, 0xA7A0, 0x40, 0xA0, 0xE4C6), 0xE765 + 1u);

  // The fourth run: every other unassigned pair, stretch by stretch.
  struct Stretch {
    unsigned first, last, codePoint;
  };
  const std::vector<Stretch> stretches = {
      {0xA2AB, 0xA2B0, 0xE766}, {0xA2E3, 0xA2E4, 0xE76C}, {0xA2EF, 0xA2F0, 0xE76E}, {0xA2FD, 0xA2FE, 0xE770},
      {0xA4F4, 0xA4FE, 0xE772}, {0xA5F7, 0xA5FE, 0xE77D}, {0xA6B9, 0xA6C0, 0xE785}, {0xA6D9, 0xA6DF, 0xE78D},
      {0xA6EC, 0xA6ED, 0xE794}, {0xA6F3, 0xA6F3, 0xE796}, {0xA6F6, 0xA6FE, 0xE797}, {0xA7C2, 0xA7D0, 0xE7A0},
      {0xA7F2, 0xA7FE, 0xE7AF}, {0xA896, 0xA8A0, 0xE7BC}, {0xA8BC, 0xA8BC, 0xE7C7}, {0xA8BF, 0xA8BF, 0xE7C8},
      {0xA8C1, 0xA8C4, 0xE7C9}, {0xA8EA, 0xA8FE, 0xE7CD}, {0xA958, 0xA958, 0xE7E2}, {0xA95B, 0xA95B, 0xE7E3},
      {0xA95D, 0xA95F, 0xE7E4}, {0xA989, 0xA995, 0xE7E7}, {0xA997, 0xA9A3, 0xE7F4}, {0xA9F0, 0xA9FE, 0xE801},
      {0xD7FA, 0xD7FE, 0xE810}, {0xFE50, 0xFE7E, 0xE815}, {0xFE80, 0xFEA0, 0xE844},
  };
  unsigned next = 0xE766;
  for (const Stretch& s : stretches) {
    EXPECT_EQ(s.codePoint, next) << std::hex << s.first;  // each stretch goes on from the one before
    next = ExpectRun(s.first, s.last, 0, 0, s.codePoint);
  }
  EXPECT_EQ(next, 0xE864 + 1u);
  // The pairs next to a stretch are characters.
  for (const unsigned pair : {0xA2AAu, 0xA2B1u, 0xA6F2u, 0xA6F4u, 0xA8BDu, 0xA996u, 0xD7F9u, 0xFE4Fu}) {
    EXPECT_TRUE(Cell(pair) < 0xE000 || Cell(pair) > 0xF8FF) << std::hex << pair;
  }
}

TEST(GbkTable, CodePage936FormsAndCellsWhereGb18030Differs) {
  ExpectConversions({
      {{0xA1, 0xA4}, "&#183;"},
      {{0xA1, 0xAA}, "&#8212;"},
      {{0xD7, 0xF9}, "&#24231;"},
      // GB 18030 gives characters here; code page 936 leaves them unassigned.
      // (the stretch test above checks all 81 such cells)
      {{0xA2, 0xE3}, "&#59244;"},  // not the euro sign
      {{0xA8, 0xBF}, "&#59336;"},
      {{0xA9, 0x89}, "&#59367;"},
      {{0xFE, 0x50}, "&#59413;"},
      // Runs go on across the trail 0x7F gap, across leads and from stretch to stretch.
      {{0xA1, 0x40, 0xA1, 0x7E, 0xA1, 0x80, 0xA7, 0xA0}, "&#58566;&#58628;&#58629;&#59237;"},
      {{0xA1, 0xA0, 0xA2, 0x40, 0xAA, 0xFE, 0xAB, 0xA1}, "&#58661;&#58662;&#57437;&#57438;"},
      {{0xA2, 0xAB, 0xA2, 0xB0, 0xA2, 0xE3}, "&#59238;&#59243;&#59244;"},
      {{0xD7, 0xFA, 0xFE, 0x50, 0xFE, 0x7E, 0xFE, 0x80, 0xFE, 0xA0}, "&#59408;&#59413;&#59459;&#59460;&#59492;"},
      {{0xAF, 0xFE, 0xF8, 0xA1, 0xFE, 0xFE}, "&#57907;&#57908;&#58565;"},
  });
}

}  // namespace
}  // namespace tessarine
