// Every UTF-16 code unit, 0x0000..0xFFFF, in the third and in the fourth character of a
// group gives the byte of the digit-pair rules: two digits d1 d2 give 16 * d1 + d2; a
// digit before a blank, another character or nothing gives the digit; a blank before a
// digit gives the digit; anything else gives 0. Digits are 0-9, A-F, a-f; blanks are
// U+0020, U+0009 and U+000A; every other code unit (surrogates included) is "other".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parse/GeneralFuncs.h"

namespace tessarine {
namespace {

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The byte of the digit pair `third` `fourth`; `fourth` < 0 when the group has none.
std::uint8_t PairByte(char16_t third, int fourth) {
  const int d1 = DigitValue(third);
  const int d2 = fourth < 0 ? -1 : DigitValue(static_cast<char16_t>(fourth));
  if (d1 >= 0) return static_cast<std::uint8_t>(d2 >= 0 ? d1 * 16 + d2 : d1);
  if (IsBlank(third) && d2 >= 0) return static_cast<std::uint8_t>(d2);
  return 0;
}

std::vector<std::uint8_t> Parse(const std::u16string& text) {
  ByteArray bytes;
  EXPECT_EQ(GeneralFuncs::HexTextToBytes(text, bytes), ErrorNumber::None);
  return {bytes.Data(), bytes.Data() + bytes.Size()};
}

struct PairPattern {
  const char* name;
  bool unitIsThird;  // the swept unit stands third, else fourth
  char16_t partner;  // the other character of the pair
};

// All 65536 units in one place of the pair, 8191 groups per InputText.
TEST(DigitPairCodeUnits, EveryUnitInEachPlaceOfThePair) {
  const PairPattern patterns[] = {
      {"unit then digit 7", true, u'7'},  {"unit then blank", true, u' '},   {"unit then other", true, u'x'},
      {"digit A then unit", false, u'A'}, {"blank then unit", false, u'\t'}, {"other then unit", false, u'G'},
  };
  for (const PairPattern& pattern : patterns) {
    int mismatches = 0;
    for (std::uint32_t first = 0; first < 0x10000; first += 8191) {
      std::u16string text;
      std::vector<std::uint8_t> expected;
      for (std::uint32_t unit = first; unit < first + 8191 && unit < 0x10000; ++unit) {
        const auto c = static_cast<char16_t>(unit);
        const char16_t third = pattern.unitIsThird ? c : pattern.partner;
        const char16_t fourth = pattern.unitIsThird ? pattern.partner : c;
        text += u"0x";
        text += third;
        text += fourth;
        expected.push_back(PairByte(third, fourth));
      }
      const std::vector<std::uint8_t> bytes = Parse(text);
      ASSERT_GE(bytes.size(), expected.size() + 2) << pattern.name;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        if (bytes[i] != expected[i] && ++mismatches <= 5) {
          ADD_FAILURE() << pattern.name << ": unit U+" << std::hex << (first + i) << " gives byte " << int{bytes[i]}
                        << ", not " << int{expected[i]};
        }
      }
      EXPECT_EQ(bytes[expected.size()], 0) << pattern.name;
      EXPECT_EQ(bytes[expected.size() + 1], 0) << pattern.name;
    }
    EXPECT_EQ(mismatches, 0) << pattern.name;
  }
}

// A final group of three characters reads its third character alone.
TEST(DigitPairCodeUnits, EveryUnitAsTheLastCharacterOfAShortGroup) {
  int mismatches = 0;
  for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
    const auto c = static_cast<char16_t>(unit);
    const std::vector<std::uint8_t> bytes = Parse(std::u16string(u"0x") + c);
    const std::vector<std::uint8_t> expected = {PairByte(c, -1), 0, 0};
    if (bytes != expected && ++mismatches <= 5) ADD_FAILURE() << "unit U+" << std::hex << unit;
  }
  EXPECT_EQ(mismatches, 0);
}

// Through a method, each unit in either place gives the same result as the plain hex
// text of the byte the rules give.
TEST(DigitPairCodeUnits, EveryUnitThroughAMethod) {
  int mismatches = 0;
  for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
    const auto c = static_cast<char16_t>(unit);
    for (const bool third : {true, false}) {
      const std::u16string text = third ? std::u16string(u"0x") + c + u"9" : std::u16string(u"0xC") + c;
      const std::uint8_t byte = third ? PairByte(c, u'9') : PairByte(u'C', c);
      const ConversionResult result = Tessarine::Convert(Method::ToString1256, text);
      const ConversionResult plain = Tessarine::Convert(Method::ToString1256, testing::HexText({byte}));
      if ((result.error != plain.error || result.text != plain.text) && ++mismatches <= 5) {
        ADD_FAILURE() << "unit U+" << std::hex << unit << (third ? " third" : " fourth");
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tessarine
