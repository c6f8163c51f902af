// The double-byte pages' reference writer on runs where references of every length meet in
// one block of sixteen: every pattern of lengths in four neighbouring code points, at each
// place of a block, every code point in blocks written whole and in mixed ones, and the run
// ending right after the last block or a few code points later.
// The text must be the plain writer's, in a buffer of exactly its length with nothing written
// past it. Each test runs with the wide writer on (skipped where the processor lacks it) and off.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/DbcsBlocks.h"
#include "common/ReferenceCells.h"
#include "common/ReferenceWriter.h"

namespace tessarine {
namespace {

class ReferenceWriterWide : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const bool supported = detail::UseWideDbcsPaths(GetParam());
    if (GetParam() && !supported) GTEST_SKIP() << "no AVX-512 VBMI2 on this processor";
  }
  void TearDown() override { detail::UseWideDbcsPaths(true); }

  // Writes `codePoints` into a buffer of exactly their text's length, between guards, and
  // checks it against the plain writer.
  static void ExpectPlainText(const std::vector<std::uint16_t>& codePoints, const std::string& what) {
    std::u16string expected(8 * codePoints.size(), u'\0');
    expected.resize(static_cast<std::size_t>(
        WriteReferences(std::span<const std::uint16_t>(codePoints), expected.data()) - expected.data()));
    constexpr std::size_t kGuard = 64;
    std::vector<char16_t> text(expected.size() + kGuard, u'?');
    char16_t* const end = WriteReferencesExact(codePoints, text.data());
    ASSERT_EQ(static_cast<std::size_t>(end - text.data()), expected.size()) << what;
    ASSERT_EQ(std::u16string(text.data(), expected.size()), expected) << what;
    ASSERT_EQ(std::u16string(text.data() + expected.size(), kGuard), std::u16string(kGuard, u'?')) << what;

    // The same in a heap block of the exact length, for the sanitizers to see any store past it.
    std::vector<char16_t> exact(expected.size());
    ASSERT_EQ(WriteReferencesExact(codePoints, exact.data()), exact.data() + exact.size()) << what;
    ASSERT_EQ(std::u16string(exact.data(), exact.size()), expected) << what;
  }
};

// A code point of each reference length (4 to 8 characters), smallest and largest.
constexpr std::uint16_t kShortest[5] = {1, 10, 100, 1000, 10000};
constexpr std::uint16_t kLongest[5] = {9, 99, 999, 9999, 65535};

TEST_P(ReferenceWriterWide, EveryLengthPatternOfFourAtEachPlace) {
  // All 625 patterns of lengths in four code points, at each of a block's four places (the
  // rest of its block of the longest length), in runs of two blocks and then 8 code points:
  // the least a block needs after it.
  for (std::size_t place = 0; place < 4; ++place) {
    std::vector<std::uint16_t> codePoints;
    for (int pattern = 0; pattern < 625; ++pattern) {
      std::vector<std::uint16_t> block(16, 54620);
      for (int i = 0, rest = pattern; i < 4; ++i, rest /= 5) {
        block[4 * place + static_cast<std::size_t>(i)] =
            (pattern + i) % 2 == 0 ? kShortest[rest % 5] : kLongest[rest % 5];
      }
      codePoints.insert(codePoints.end(), block.begin(), block.end());
    }
    codePoints.insert(codePoints.end(), 8, 32);
    ExpectPlainText(codePoints, "place " + std::to_string(place));
  }
}

TEST_P(ReferenceWriterWide, EveryCodePointInUniformAndMixedBlocks) {
  // The digits are worked out in lanes and the leading zeros found from them: every code
  // point, in ascending order (blocks of five-digit ones written whole) and each one next
  // to a one-digit one (every block mixed).
  std::vector<std::uint16_t> ascending;
  std::vector<std::uint16_t> interleaved;
  for (unsigned codePoint = 1; codePoint < 65536; ++codePoint) {
    ascending.push_back(static_cast<std::uint16_t>(codePoint));
    interleaved.push_back(static_cast<std::uint16_t>(codePoint));
    interleaved.push_back(static_cast<std::uint16_t>(1 + codePoint % 9));
  }
  ExpectPlainText(ascending, "ascending");
  ExpectPlainText(interleaved, "interleaved");
}

TEST_P(ReferenceWriterWide, MixedRunsOfEveryLengthNearTheLastBlock) {
  // Korean-like text (a short reference every few long ones), one-digit ones only (the
  // shortest, whose packed stores reach furthest past their text), any up to 999, and any
  // code points, in runs from a block to eight blocks: the writer works out two blocks ahead
  // of the two it writes, so these end its loop after none, one and two steps with every
  // remainder after them.
  std::mt19937 random(949);
  const auto pick = [&random](unsigned low, unsigned high) {
    return static_cast<std::uint16_t>(std::uniform_int_distribution<unsigned>(low, high)(random));
  };
  for (std::size_t count = 16; count <= 136; ++count) {
    for (int mix = 0; mix < 4; ++mix) {
      std::vector<std::uint16_t> codePoints(count);
      for (std::uint16_t& codePoint : codePoints) {
        codePoint = mix == 0   ? (pick(0, 3) == 0 ? pick(32, 63) : pick(44032, 55203))
                    : mix == 1 ? pick(1, 9)
                    : mix == 2 ? pick(1, 999)
                               : (pick(0, 1) == 0 ? pick(1, 65535) : kShortest[pick(0, 4)]);
      }
      ExpectPlainText(codePoints, "count " + std::to_string(count) + " mix " + std::to_string(mix));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WideAndFallback, ReferenceWriterWide, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Wide" : "Fallback"; });

}  // namespace
}  // namespace tessarine
