// Each way the parser reads whole groups (SSE2, AVX2 and AVX-512 blocks, where this build
// and processor have them) gives the bytes of the plain per-group reading, and that one
// the bytes of the reference model: on random texts, with a non-digit at every place of a
// block, with characters whose low byte is a digit, in both cases, at every length around
// the block sizes and at the longest length.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/FastSide.h"
#include "model/ReferenceModel.h"
#include "parse/GeneralFuncs.h"
#include "parse/ParsePaths.h"

namespace tessarine {
namespace {

using GeneralFuncs::detail::ParsePath;

constexpr char16_t kDigits[] = u"0123456789ABCDEFabcdef";
constexpr std::size_t kDigitCount = 22;

// Characters that are not digits but sit near them: blanks and other ASCII, characters
// whose low byte is a digit but whose high byte is not zero (fullwidth digits among them),
// characters whose low seven bits are a digit, and a surrogate.
constexpr char16_t kNonDigits[] = {u' ',   u'\t',  u'\n',  u'\r',  u'/',   u':',   u'@',   u'G',
                                   u'`',   u'g',   u'x',   0,      0x7F,   0xB0,   0xC1,   0xE6,
                                   0xFF,   0x0130, 0x0141, 0x0166, 0x0230, 0x3031, 0x7F39, 0x8030,
                                   0xFF10, 0xFF19, 0xFF21, 0xFF46, 0xFFFF, 0xD83D, 0xDE00, 0x0100};

std::string Name(ParsePath path) {
  switch (path) {
    case ParsePath::Plain:
      return "Plain";
    case ParsePath::Sse2:
      return "Sse2";
    case ParsePath::Avx2:
      return "Avx2";
    case ParsePath::Avx512:
      return "Avx512";
  }
  return "?";
}

// The bytes `path` makes of `text`, in storage first filled with other bytes so that one
// the path fails to write shows.
model::ParsedBytes ParseBy(ParsePath path, std::u16string_view text) {
  ByteArray bytes;
  std::memset(bytes.MutableData(), 0xA5, ByteArray::kCapacity);
  const ErrorNumber error = GeneralFuncs::detail::HexTextToBytesBy(path, text, bytes);
  if (error != ErrorNumber::None) return {error, {}};
  return {error, {bytes.Data(), bytes.Data() + bytes.Size()}};
}

// A text of whole groups "0x" plus two digits, any case, then `extra` characters of a
// partial group.
std::u16string DigitText(std::mt19937& random, std::size_t groups, std::size_t extra = 0) {
  std::u16string text;
  text.reserve(groups * 4 + extra);
  for (std::size_t i = 0; i < groups * 4 + extra; ++i) {
    text += i % 4 == 0 ? u'0' : i % 4 == 1 ? u'x' : kDigits[random() % kDigitCount];
  }
  return text;
}

// Compares one path with another (or with the model) and stops reporting after a few
// mismatches, each shown with the text.
class Comparison {
 public:
  explicit Comparison(std::string what) : what_(std::move(what)) {}
  void Check(const model::ParsedBytes& got, const model::ParsedBytes& expected, std::u16string_view text,
             const std::string& where) {
    ++checked_;
    if (got == expected) return;
    if (++mismatches_ <= 3) {
      ADD_FAILURE() << what_ << ", " << where << "\n  text:     " << model::Show(text)
                    << "\n  got:      " << model::Show(got) << "\n  expected: " << model::Show(expected);
    }
  }
  ~Comparison() {
    EXPECT_EQ(mismatches_, 0) << what_;
    EXPECT_GT(checked_, 0) << what_;
  }

 private:
  std::string what_;
  int checked_ = 0;
  int mismatches_ = 0;
};

// The texts every path is held to the plain reading on, each with what it is.
struct Sample {
  std::u16string text;
  std::string where;
};

// Random lengths up to the longest; the digit pairs mostly digits, with non-digits from
// one in four groups down to none at all, so some blocks read whole and others fall back.
std::vector<Sample> RandomSamples() {
  std::mt19937 random(20240611);
  std::vector<Sample> samples;
  for (int i = 0; i < 120; ++i) {
    const std::size_t length = i % 3 == 0 ? random() % (GeneralFuncs::kMaxInputLength + 1) : random() % 1200;
    const unsigned oneIn = std::vector<unsigned>{0, 4, 64, 500, 5000}[static_cast<std::size_t>(i) % 5];
    std::u16string text = DigitText(random, length / 4, length % 4);
    for (std::size_t at = 0; at < text.size() && oneIn != 0; ++at) {
      if (random() % oneIn != 0) continue;
      text[at] = random() % 8 == 0 ? static_cast<char16_t>(random()) : kNonDigits[random() % std::size(kNonDigits)];
    }
    samples.push_back({std::move(text), "random text " + std::to_string(i)});
  }
  return samples;
}

// A non-digit at every place of two blocks of 64 groups and of a tail of 45 groups and
// three characters, the rest digits.
std::vector<Sample> NonDigitAtEveryPlace() {
  std::mt19937 random(7);
  const std::u16string digits = DigitText(random, 2 * 64 + 45, 3);
  std::vector<Sample> samples;
  for (const char16_t c : kNonDigits) {
    for (std::size_t at = 0; at < digits.size(); ++at) {
      std::u16string text = digits;
      text[at] = c;
      char unit[16];
      std::snprintf(unit, sizeof unit, "U+%04X at ", unsigned{c});
      samples.push_back({std::move(text), unit + std::to_string(at)});
    }
  }
  return samples;
}

// Every pair of digits, upper and lower case, starting at each group of a block.
std::vector<Sample> EveryDigitPair() {
  std::u16string pairs;
  for (const char16_t third : std::u16string_view(kDigits, kDigitCount)) {
    for (const char16_t fourth : std::u16string_view(kDigits, kDigitCount))
      pairs += std::u16string(u"0x") + third + fourth;
  }
  std::vector<Sample> samples;
  for (std::size_t shift = 0; shift < 64; ++shift) {
    samples.push_back(
        {std::u16string(shift * 4, u'0') + pairs, "every digit pair after " + std::to_string(shift) + " groups"});
  }
  return samples;
}

// Every length up to four blocks of 64 groups and a little more, and the longest ones.
std::vector<Sample> LengthsAroundBlocks() {
  std::mt19937 random(11);
  const std::u16string longest =
      DigitText(random, GeneralFuncs::kMaxInputLength / 4, GeneralFuncs::kMaxInputLength % 4);
  std::vector<Sample> samples;
  for (std::size_t length = 0; length <= 4 * 64 * 4 + 70; ++length) {
    samples.push_back({longest.substr(0, length), "length " + std::to_string(length)});
  }
  for (std::size_t length = GeneralFuncs::kMaxInputLength - 300; length <= GeneralFuncs::kMaxInputLength; ++length) {
    samples.push_back({longest.substr(0, length), "length " + std::to_string(length)});
  }
  return samples;
}

class WideParsePath : public ::testing::TestWithParam<ParsePath> {
 protected:
  void SetUp() override {
    if (!GeneralFuncs::detail::HasParsePath(GetParam())) GTEST_SKIP() << "no " << Name(GetParam()) << " here";
  }
  static void HoldToPlain(const std::vector<Sample>& samples, const std::string& what) {
    Comparison comparison(Name(GetParam()) + " against the plain reading: " + what);
    for (const Sample& sample : samples) {
      comparison.Check(ParseBy(GetParam(), sample.text), ParseBy(ParsePath::Plain, sample.text), sample.text,
                       sample.where);
    }
  }
};

TEST_P(WideParsePath, RandomTexts) { HoldToPlain(RandomSamples(), "random texts"); }

TEST_P(WideParsePath, NonDigitAtEveryPlaceOfABlock) { HoldToPlain(NonDigitAtEveryPlace(), "one non-digit"); }

TEST_P(WideParsePath, DigitsOfBothCases) { HoldToPlain(EveryDigitPair(), "digit pairs"); }

TEST_P(WideParsePath, LengthsAroundBlockSizes) { HoldToPlain(LengthsAroundBlocks(), "lengths"); }

TEST_P(WideParsePath, TooLongFails) {
  const std::u16string text(GeneralFuncs::kMaxInputLength + 1, u'1');
  EXPECT_EQ(ParseBy(GetParam(), text).error, ErrorNumber::Overflow);
}

INSTANTIATE_TEST_SUITE_P(Paths, WideParsePath, ::testing::Values(ParsePath::Sse2, ParsePath::Avx2, ParsePath::Avx512),
                         [](const ::testing::TestParamInfo<ParsePath>& param) { return Name(param.param); });

// The plain reading, the one the wide paths are held to, against the reference model on
// the same texts.
TEST(PlainParsePath, MatchesTheModel) {
  Comparison comparison("the plain reading against the model");
  for (const std::vector<Sample>& samples :
       {RandomSamples(), NonDigitAtEveryPlace(), EveryDigitPair(), LengthsAroundBlocks()}) {
    for (const Sample& sample : samples) {
      comparison.Check(ParseBy(ParsePath::Plain, sample.text), model::HexTextToBytes(sample.text), sample.text,
                       sample.where);
    }
  }
}

}  // namespace
}  // namespace tessarine
