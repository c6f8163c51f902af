/*
 * Holds the hex text parser to hand-written results: the bytes for short texts, the array size for
 * chosen lengths, and the error past the longest length. The tests go through one helper that
 * hands the parser a fresh array and copies the outcome into a vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "parse/GeneralFuncs.h"

namespace tessarine {
namespace {

// A failure gives an empty vector, which no success can match, since even empty text yields two
// zeros. The error is stored on success too.
std::vector<std::uint8_t> Parse(const std::u16string& text, ErrorNumber* errorOut = nullptr) {
  ByteArray bytes;
  const ErrorNumber error = GeneralFuncs::HexTextToBytes(text, bytes);
  if (errorOut) *errorOut = error;
  if (error != ErrorNumber::None) return {};
  return {bytes.Data(), bytes.Data() + bytes.Size()};
}

struct ParseCase {
  std::u16string input;
  std::vector<std::uint8_t> bytes;
};

TEST(HexTextToBytes, DigitPairsAndClosingZeros) {
  // Characters are taken in fours and only the third and fourth are read, so "4142" gives 0x42.
  // Blanks are skipped and reading stops at a non-digit: "0x 4" and "0x4Z" both give 4, "0xG1"
  // gives 0.
  const std::vector<ParseCase> cases = {
      {u"", {0, 0}},
      {u"0x", {0, 0, 0}},
      {u"0x4", {0x04, 0, 0}},
      {u"0x41", {0x41, 0, 0}},
      {u"4142", {0x42, 0, 0}},
      {u"FF00", {0, 0, 0}},
      {u"0x410x", {0x41, 0, 0}},
      {u"0x410x4", {0x41, 0x04, 0, 0}},
      {u"0x410x42", {0x41, 0x42, 0, 0}},
      {u"zz41%%42", {0x41, 0x42, 0, 0}},
      {u"0x410x420x", {0x41, 0x42, 0, 0, 0}},
      {u"0x410x420x43", {0x41, 0x42, 0x43, 0, 0}},
      {u"0x410x420x430x440x", {0x41, 0x42, 0x43, 0x44, 0, 0, 0}},
      {u"0xff", {0xFF, 0, 0}},
      {u"0x1E", {0x1E, 0, 0}},
      {u"0xZZ0x41", {0, 0x41, 0, 0}},
      {u"0x4Z", {0x04, 0, 0}},
      {u"0xG1", {0, 0, 0}},
      {u"0x 4", {0x04, 0, 0}},
      {u"0x4 ", {0x04, 0, 0}},
      {u"0x  ", {0, 0, 0}},
      {u"0x\t4", {0x04, 0, 0}},
      {u"0x4\n", {0x04, 0, 0}},
      {u"0x\n\t", {0, 0, 0}},
      {u"0x\r4", {0, 0, 0}},                 // a carriage return is no blank
      {u"0x\u00A04", {0, 0, 0}},             // nor is a no-break space
      {u"0x\uFF14\uFF11", {0, 0, 0}},        // fullwidth digits are no digits
      {u"\U0001F600\U0001F600", {0, 0, 0}},  // surrogates count as characters
      {u"0x\U0001F600", {0, 0, 0}},
  };
  for (const ParseCase& c : cases) {
    // The label narrows each character to a char, so non-ASCII inputs print garbled; the
    // comparison is unaffected.
    EXPECT_EQ(Parse(c.input), c.bytes) << std::string(c.input.begin(), c.input.end());
  }
}

// Length 6 gives 2.5, rounded to 2, so 3 elements; length 10 gives 3.5, rounded to 4, so 5.
TEST(HexTextToBytes, ArraySizeFollowsRoundingTiesToEven) {
  // length -> elements: length / 4 + 1 rounded half to even, plus one.
  const std::vector<std::pair<std::size_t, std::size_t>> sizes = {{0, 2},  {1, 2},  {2, 3},       {3, 3},  {4, 3},
                                                                  {6, 3},  {7, 4},  {8, 4},       {10, 5}, {12, 5},
                                                                  {14, 5}, {18, 7}, {32766, 8193}};
  for (const auto& [length, elements] : sizes) {
    EXPECT_EQ(Parse(std::u16string(length, u'1')).size(), elements) << length;
  }
}

TEST(HexTextToBytes, LengthLimit) {
  std::u16string longest;
  for (int i = 0; i < 8191; ++i) longest += u"0x41";
  longest += u"0x";
  ASSERT_EQ(longest.size(), 32766u);
  const std::vector<std::uint8_t> bytes = Parse(longest);
  // Stops the test here on a wrong size, because the checks below index up to 8192.
  ASSERT_EQ(bytes.size(), 8193u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 8191, 0x41), 8191);
  // This zero comes from the closing "0x", a group without digits; the next is the one spare
  // element.
  EXPECT_EQ(bytes[8191], 0);
  EXPECT_EQ(bytes[8192], 0);

  for (const std::size_t length : {32767u, 32768u, 40000u}) {
    ErrorNumber error = ErrorNumber::None;
    Parse(std::u16string(length, u'4'), &error);
    EXPECT_EQ(error, ErrorNumber::Overflow) << length;
  }
}

}  // namespace
}  // namespace tessarine
