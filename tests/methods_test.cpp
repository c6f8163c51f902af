/*
 * Checks the conversions from hexadecimal text to numeric character references, by member function
 * and by Method value. AllMethods() is the table the tests loop over or index by Method, so its
 * row order carries meaning, and the first test pins it against kMethods. Most results are brought
 * to the Decoded form, a text or an error number, before they are compared. Byte scans set each
 * method against small predicates that say which bytes must fail. The later tests cover HRESULT
 * values, repeated calls and the storage requested for a result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace tessarine {
namespace {

using testing::Call;
using testing::Decoded;
using testing::Fails;
using testing::HexText;
using testing::Ok;

using Member = ConversionResult (Tessarine::*)(std::u16string_view) const;

// Ties one Method value to the member function that serves it and to the name used in failure
// messages.
struct MethodRow {
  Method method;
  Member member;
  const char* name;
};

// All thirteen, in the order of the interface, with the member each is reached by.
const std::vector<MethodRow>& AllMethods() {
  // A row's position must equal the numeric value of its Method, because NameOf and
  // EachMethodReachesItsOwnModule index this vector by the cast value. A row out of place would
  // call one method and report another.
  static const std::vector<MethodRow> rows = {
      {Method::ToString936, &Tessarine::ToString936, "ToString936"},
      {Method::ToString932, &Tessarine::ToString932, "ToString932"},
      {Method::ToString949, &Tessarine::ToString949, "ToString949"},
      {Method::ToString950, &Tessarine::ToString950, "ToString950"},
      {Method::ToString1256, &Tessarine::ToString1256, "ToString1256"},
      {Method::ToString1255, &Tessarine::ToString1255, "ToString1255"},
      {Method::ToString1250, &Tessarine::ToString1250, "ToString1250"},
      {Method::ToString1251, &Tessarine::ToString1251, "ToString1251"},
      {Method::ToString1253, &Tessarine::ToString1253, "ToString1253"},
      {Method::ToString1254, &Tessarine::ToString1254, "ToString1254"},
      {Method::ToString1257, &Tessarine::ToString1257, "ToString1257"},
      {Method::ToString1258, &Tessarine::ToString1258, "ToString1258"},
      {Method::ToString874, &Tessarine::ToString874, "ToString874"},
  };
  return rows;
}

// Indexes without a bounds check, so the argument must be one of the listed methods.
const char* NameOf(Method method) { return AllMethods()[static_cast<std::size_t>(method)].name; }

// A failure keeps nothing but its error number here, so a test that cares about leftover text has
// to look at the result itself. On success each UTF-16 unit is narrowed to a char, which loses
// nothing for references, as they consist of ASCII characters.
Decoded ToDecoded(const ConversionResult& result) {
  if (!result.Succeeded()) return Fails(result.error);
  return Ok(std::string(result.text->begin(), result.text->end()));
}

using testing::Repeat;

TEST(ConversionMethods, MethodList) {
  // An assertion rather than an expectation: the loop indexes both tables with one counter, so a
  // difference in length has to stop the test first.
  ASSERT_EQ(kMethods.size(), AllMethods().size());
  for (std::size_t i = 0; i < kMethods.size(); ++i) {
    const MethodInfo& info = kMethods[i];
    EXPECT_EQ(info.method, AllMethods()[i].method);
    EXPECT_EQ(info.name, AllMethods()[i].name);
    // Name and number must agree: code page 936 has to carry the name "ToString936".
    EXPECT_EQ(info.name, "ToString" + std::to_string(info.codePage));
    EXPECT_EQ(MethodForCodePage(info.codePage), info.method) << info.codePage;
  }
  // 936 + 65536 is 66472, whose low 16 bits are 936 again, so a lookup that narrowed its argument
  // to 16 bits would find a method here instead of nothing.
  for (const int unknown : {0, -1, 1252, 437, 65001, 936 + 65536}) {
    EXPECT_EQ(MethodForCodePage(unknown), std::nullopt) << unknown;
  }
}

// The single-byte rows share one input so that the tables alone make the difference. In the 932
// row, 0x82 0xA0 is a pair giving 12354, while 0xB1 stands alone: 177 - 320 = -143, and adding
// 65536 gives 65393.
TEST(ConversionMethods, EachMethodReachesItsOwnModule) {
  // Texts whose results differ from code page to code page, so a method wired to the
  // wrong module shows.
  const std::vector<std::pair<Method, std::pair<std::u16string, std::string>>> cases = {
      {Method::ToString936, {u"0x410xC40xE3", "&#65;&#20320;"}},
      {Method::ToString932, {u"0x820xA00xB10x41", "&#12354;&#65393;&#65;"}},
      {Method::ToString949, {u"0x410xB00xA1", "&#65;&#44032;"}},
      {Method::ToString950, {u"0x410xA40x40", "&#65;&#19968;"}},
      {Method::ToString1256, {u"0xC10xE00xF0", "&#1569;&#224;&#1611;"}},
      {Method::ToString1255, {u"0xC10xE00xF0", "&#1457;&#1488;&#1504;"}},
      {Method::ToString1250, {u"0xC10xE00xF0", "&#193;&#341;&#273;"}},
      {Method::ToString1251, {u"0xC10xE00xF0", "&#1041;&#1072;&#1088;"}},
      {Method::ToString1253, {u"0xC10xE00xF0", "&#913;&#944;&#960;"}},
      {Method::ToString1254, {u"0xC10xE00xF0", "&#193;&#224;&#287;"}},
      {Method::ToString1257, {u"0xC10xE00xF0", "&#302;&#261;&#353;"}},
      {Method::ToString1258, {u"0xC10xE00xF0", "&#193;&#224;&#273;"}},
      {Method::ToString874, {u"0xC10xE00xF0", "&#3617;&#3648;&#3664;"}},
  };
  const Tessarine object;
  for (const auto& [method, io] : cases) {
    const Member member = AllMethods()[static_cast<std::size_t>(method)].member;
    // Both routes are checked against the same literal, so an error in the member and one in the
    // dispatch by Method show up separately.
    EXPECT_EQ(ToDecoded((object.*member)(io.first)), Ok(io.second)) << NameOf(method);
    EXPECT_EQ(Call(method, io.first), Ok(io.second)) << NameOf(method);
  }
}

// Shows that position decides whether a bad byte matters: in 1253, 0xFF after "A" fails the call,
// but with a zero byte between them the text has ended before 0xFF is reached. In the 936 row,
// 0x80 gives the euro sign 8364, 0xD6 0xD0 is one pair, and 0xFF is the entry -1803, which becomes
// 63733 after adding 65536.
TEST(ConversionMethods, Examples) {
  const std::vector<std::pair<Method, std::pair<std::u16string, Decoded>>> cases = {
      {Method::ToString1251, {u"0xCF0xF00xE80xE20xE50xF2", Ok("&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;")}},
      {Method::ToString874, {u"0xDB", Ok("&#63681;")}},
      {Method::ToString1256, {u"0xC70xE40xD3", Ok("&#1575;&#1606;&#1587;")}},
      {Method::ToString1253, {u"0x410xFF", Fails(ErrorNumber::SubscriptOutOfRange)}},
      {Method::ToString1253, {u"0x410x000xFF", Ok("&#65;")}},
      {Method::ToString1250, {u"0x410x7F", Fails(ErrorNumber::SubscriptOutOfRange)}},
      {Method::ToString936, {u"0x800xD60xD00xFF", Ok("&#8364;&#20013;&#63733;")}},
      {Method::ToString932, {u"0x410x820x01", Fails(ErrorNumber::SubscriptOutOfRange)}},
      {Method::ToString949, {u"0x410xB00x3F", Fails(ErrorNumber::SubscriptOutOfRange)}},
      {Method::ToString950, {u"0x410xA40xFF", Fails(ErrorNumber::SubscriptOutOfRange)}},
  };
  for (const auto& [method, io] : cases) {
    EXPECT_EQ(Call(method, io.first), io.second) << NameOf(method) << " " << ::testing::PrintToString(io.first);
  }
}

TEST(ConversionMethods, SameInputOnEveryMethod) {
  // 8191 groups of four plus two characters. The digits of the next group would start at character
  // 32767, past the end, so the closing "0x" adds no byte.
  const std::u16string longest = Repeat(u"0x41", 8191) + u"0x";  // 32766 characters
  const std::string longestResult = Repeat("&#65;", 8191);
  struct Case {
    std::u16string input;
    Decoded expected;
  };
  // In the row with U+1F600, that character fills the first two places of the second group as a
  // surrogate pair, so the group's digits are "0x". Reading stops at the x with the value 0, and
  // the text ends after "A". The 0xFF and 0x7F rows would give a subscript error in 1253 and 1250
  // if decoded, so Overflow shows that the parser's error comes first.
  const std::vector<Case> cases = {
      {u"", Ok("")},
      {u"0x41", Ok("&#65;")},
      // A group whose digits are not hexadecimal is the byte 0, which ends the text.
      {u"0x410xZZ0x42", Ok("&#65;")},
      {u"0x41\U0001F6000x42", Ok("&#65;")},
      {longest, Ok(longestResult)},
      // 32767 and 32768 characters: overflow, whatever the bytes would have given.
      {Repeat(u"0x41", 8191) + u"0x4", Fails(ErrorNumber::Overflow)},
      {Repeat(u"0x41", 8192), Fails(ErrorNumber::Overflow)},
      {Repeat(u"0xFF", 8191) + u"0x4", Fails(ErrorNumber::Overflow)},
      {Repeat(u"0x7F", 8192), Fails(ErrorNumber::Overflow)},
      {u"0x41" + std::u16string(40000, u'0'), Fails(ErrorNumber::Overflow)},
  };
  for (const MethodRow& row : AllMethods()) {
    for (const Case& c : cases) {
      const Decoded got = Call(row.method, c.input);
      EXPECT_EQ(static_cast<int>(got.error), static_cast<int>(c.expected.error))
          << row.name << ", " << c.input.size() << " characters";
      // Compared inside EXPECT_TRUE and cut to 40 characters, because the longest answer has 8191
      // * 5 = 40955 characters and would swamp the log if printed whole.
      EXPECT_TRUE(got.text == c.expected.text)
          << row.name << ", " << c.input.size() << " characters: got " << got.text.substr(0, 40);
    }
    // A null InputText counts as empty.
    EXPECT_EQ(ToDecoded(Tessarine::Convert(row.method, std::u16string_view())), Ok("")) << row.name;
  }
}

// Writes two digits for each byte, high half first, so 0x0A becomes "0A" and the bytes of a run
// stay distinguishable.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Which bytes fail a method, scanned over every byte after "A" and, in the double-byte
// code pages, every trail after every lead. Returns the mismatches, a few of them named.
std::string ScanFailures(Method method, const std::vector<std::vector<std::uint8_t>>& inputs,
                         bool (*shouldFail)(Method, const std::vector<std::uint8_t>&)) {
  std::size_t mismatches = 0;
  std::string named;
  for (const auto& bytes : inputs) {
    const Decoded got = Call(method, HexText(bytes));
    const bool expectFailure = shouldFail(method, bytes);
    // An expected failure must match the complete Decoded value for a subscript error. Where
    // success is expected the text is not examined, just the absence of an error.
    const bool ok = expectFailure ? got == Fails(ErrorNumber::SubscriptOutOfRange) : got.error == ErrorNumber::None;
    // The increment runs for each mismatch, even after the fifth, so the total stays exact while
    // the named list stays short.
    if (!ok && ++mismatches <= 5) {
      named += ' ';
      named += Hex(bytes);
      named += "->";
      named += ::testing::PrintToString(got);
    }
  }
  // The empty string means agreement; callers compare against it, so that a mismatch prints the
  // report itself.
  if (mismatches == 0) return "";
  std::string report = std::to_string(mismatches);
  report += " mismatches:";
  report += named;
  return report;
}

// Zero is left out because it ends the text instead of failing. The tables hold trails 0x40 to
// 0xFE, 191 of them, so 0xFF would be index 191, one past the end.
bool IsBadTrail(std::uint8_t t) { return (t >= 0x01 && t <= 0x3F) || t == 0xFF; }
// In 932 the other bytes from 0x80 up, such as 0xA1 to 0xDF, stand for themselves and take no
// trail.
bool IsShiftJisLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Looks at the second byte because the first is the fixed "A"; the run must hold at least two
// bytes. The double-byte methods get false for every byte: a lone lead takes a closing zero as its
// trail, which ends the text.
bool SingleByteFails(Method method, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t b = bytes[1];
  return (method == Method::ToString1253 && b == 0xFF) || (method == Method::ToString1250 && b >= 0x7F && b <= 0x9F);
}

bool PairFails(Method method, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t lead = bytes[1];
  const std::uint8_t trail = bytes[2];
  switch (method) {
    case Method::ToString932:
      // The lead has to be tested here, since the scan also supplies bytes such as 0xB1 that 932
      // reads alone; the byte after them is then a character of its own and not a trail.
      return IsShiftJisLead(lead) && IsBadTrail(trail);
    case Method::ToString949:
    case Method::ToString950:
      // No lead test is needed: in 949 and 950 each byte from 0x81 to 0xFE, the range scanned, is
      // a lead.
      return IsBadTrail(trail);
    default:  // GBK never fails a call
      return false;
  }
}

TEST(ConversionMethods, FailureTable) {
  // A byte after "A": it fails only 1253 (0xFF) and 1250 (0x7F..0x9F); in the double-byte
  // code pages a lead before the closing zeros yields nothing.
  std::vector<std::vector<std::uint8_t>> singles;
  // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and the loop would not
  // end.
  for (int b = 1; b <= 0xFF; ++b) singles.push_back({0x41, static_cast<std::uint8_t>(b)});
  for (const MethodRow& row : AllMethods()) {
    EXPECT_EQ(ScanFailures(row.method, singles, &SingleByteFails), "") << row.name;
  }

  // A pair after "A": a lead followed by 0x01..0x3F or 0xFF fails 932, 949 and 950, never 936.
  std::vector<std::vector<std::uint8_t>> pairs;
  // 126 leads times 255 trails make 32130 runs for each method.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 1; trail <= 0xFF; ++trail) {
      pairs.push_back({0x41, static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)});
    }
  }
  // The single-byte methods must stay out of this scan. PairFails would expect success from them,
  // yet 1253 fails on a second byte of 0xFF.
  for (const Method method : {Method::ToString936, Method::ToString932, Method::ToString949, Method::ToString950}) {
    EXPECT_EQ(ScanFailures(method, pairs, &PairFails), "") << NameOf(method);
  }
}

// In the 1250 row two good letters come before 0x90, so a decoder that handed back what it had
// gathered so far would be caught by the check on the text.
TEST(ConversionMethods, FailedCallReturnsNoTextAndLeavesInputAlone) {
  struct Case {
    Method method;
    std::u16string input;
    std::uint32_t hresult;
  };
  const std::vector<Case> cases = {
      {Method::ToString1253, u"0x410xFF", 0x800A0009u},
      {Method::ToString1250, u"0x410x420x90", 0x800A0009u},
      {Method::ToString1251, Repeat(u"0x41", 8192), 0x800A0006u},
      {Method::ToString936, Repeat(u"0x41", 8191) + u"0x4", 0x800A0006u},
  };
  for (const Case& c : cases) {
    // A separate copy, because the call receives a view into c.input and a write through it would
    // change both sides of a plain comparison.
    const std::u16string before = c.input;
    const ConversionResult result = Tessarine::Convert(c.method, c.input);
    EXPECT_FALSE(result.Succeeded()) << NameOf(c.method);
    // Compared as unsigned, since 0x800A0009 lies beyond the range of a signed 32-bit integer.
    EXPECT_EQ(static_cast<std::uint32_t>(result.Hresult()), c.hresult) << NameOf(c.method);
    EXPECT_FALSE(result.text.has_value()) << NameOf(c.method);
    EXPECT_EQ(c.input, before);
  }
  EXPECT_EQ(ToHresult(ErrorNumber::None), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(ToHresult(ErrorNumber::Overflow)), 0x800A0006u);
  EXPECT_EQ(static_cast<std::uint32_t>(ToHresult(ErrorNumber::SubscriptOutOfRange)), 0x800A0009u);
}

// The second object's call falls between two calls on the first, so state kept in an object or
// shared between objects would make the answers differ.
TEST(ConversionMethods, RepeatedCallsAgree) {
  const Tessarine first;
  const Tessarine second;
  const std::u16string input = u"0xC10xE00xF00x41";
  for (const MethodRow& row : AllMethods()) {
    // The outer parentheses are required: a call binds tighter than .*, while row.member is read
    // before .* is applied.
    const ConversionResult a = (first.*row.member)(input);
    const ConversionResult b = (second.*row.member)(input);
    const ConversionResult c = (first.*row.member)(input);
    EXPECT_EQ(ToDecoded(a), ToDecoded(b)) << row.name;
    EXPECT_EQ(ToDecoded(a), ToDecoded(c)) << row.name;
  }
  EXPECT_EQ(input, u"0xC10xE00xF00x41");
}

// Hands out storage as a COM string allocator would, and records the requests.
class RecordingAllocator final : public ResultAllocator {
 public:
  // With `fail` set, a request is still recorded but gets a null pointer, which stands for
  // exhausted memory.
  explicit RecordingAllocator(bool fail) : fail_(fail) {}
  char16_t* Allocate(std::size_t length) noexcept override {
    requests.push_back(length);
    if (fail_) return nullptr;
    // The filler makes a unit that the conversion left unwritten visible in the comparison.
    text.assign(length, u'?');
    // The storage belongs to `text` and is valid until the next request or the end of this object.
    // Even for length 0 the pointer is not null, so an empty result differs from a refused
    // request.
    return text.data();
  }
  std::vector<std::size_t> requests;
  std::u16string text;

 private:
  bool fail_;
};

TEST(ConversionMethods, ResultStorage) {
  // Asked once, for exactly the text's length, and only on success.
  RecordingAllocator ok(false);
  EXPECT_EQ(Tessarine::Convert(Method::ToString1251, u"0xCF0x41", ok), ErrorNumber::None);
  // "&#1055;" has 7 characters and "&#65;" has 5, hence 12. The braces make a vector with the
  // single element 12, not twelve zeros.
  EXPECT_EQ(ok.requests, std::vector<std::size_t>{12});
  EXPECT_EQ(ok.text, u"&#1055;&#65;");

  RecordingAllocator empty(false);
  EXPECT_EQ(Tessarine::Convert(Method::ToString1251, u"", empty), ErrorNumber::None);
  // An empty text still asks once, for length 0.
  EXPECT_EQ(empty.requests, std::vector<std::size_t>{0});

  RecordingAllocator failed(false);
  EXPECT_EQ(Tessarine::Convert(Method::ToString1253, u"0x410xFF", failed), ErrorNumber::SubscriptOutOfRange);
  // The error is known before storage is requested, so a failed decode leaves nothing for the
  // caller to release.
  EXPECT_TRUE(failed.requests.empty());

  // No memory for the result: the call fails.
  RecordingAllocator none(true);
  EXPECT_EQ(Tessarine::Convert(Method::ToString1251, u"0x41", none), ErrorNumber::OutOfMemory);
}

}  // namespace
}  // namespace tessarine
