// The double-byte pages' wide paths (windows of 64 bytes decoded at once, references of
// sixteen code points written at once) and the paths they fall back to, each held to the
// checked decoders and the plain reference writer. Every test runs twice: with the wide
// paths on (skipped where the processor lacks them) and off.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "big5/ChineseBig5.h"
#include "common/DbcsBlocks.h"
#include "common/ReferenceCells.h"
#include "gbk/Chinese.h"
#include "hangul/Korean.h"
#include "shiftjis/Japanese.h"

namespace tessarine {
namespace {

using testing::Call;
using testing::Closed;
using testing::Decode;
using testing::HexText;

using Bytes = std::vector<std::uint8_t>;
using DecoderFn = ErrorNumber (*)(ByteArrayView, EntityBuffer&) noexcept;

struct Page {
  const char* name;
  Method method;
  DecoderFn decode;
  const DbcsCodeTable& table;
  bool japanese;  // leads 0x81..0x9F and 0xE0..0xFC; else 0x81..0xFE
};

const Page kPages[] = {
    {"936", Method::ToString936, &Chinese::BytesToEntities, Chinese::CodeTable, false},
    {"932", Method::ToString932, &Japanese::BytesToEntities, Japanese::CodeTable, true},
    {"949", Method::ToString949, &Korean::BytesToEntities, Korean::CodeTable, false},
    {"950", Method::ToString950, &ChineseBig5::BytesToEntities, ChineseBig5::CodeTable, false},
};

bool IsLead(const Page& page, std::uint8_t byte) {
  return page.japanese ? (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)
                       : byte >= 0x81 && byte != 0xFF;
}

// Makes pair-heavy byte runs for one page: mostly pairs with a cell, some plain single bytes,
// and, at a given rate, the bytes that end a window's wide decoding.
class Texts {
 public:
  Texts(const Page& page, std::uint32_t seed) : page_(page), random_(seed) {
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      if (!IsLead(page, static_cast<std::uint8_t>(lead))) continue;
      for (unsigned trail = kFirstTrail; trail <= 0xFE; ++trail) {
        const std::uint16_t cell = page.table.At(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
        (cell != 0 ? pairs_ : zeroCells_)
            .push_back({static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)});
      }
    }
  }

  void AddPair(Bytes& bytes) { Add(bytes, pairs_[Pick(pairs_.size())]); }

  // One character: a pair (most often), a single byte, or with `rarePercent` per cent an
  // unusual one (a pair without a cell, a trail out of range, a zero byte, a single byte
  // above 0x7F, a control code).
  void AddCharacter(Bytes& bytes, unsigned rarePercent) {
    const unsigned roll = static_cast<unsigned>(Pick(100));
    if (roll < rarePercent) {
      AddRare(bytes);
    } else if (roll < 75) {
      AddPair(bytes);
    } else {
      static constexpr std::uint8_t kSingles[] = {' ',  '\n', '.',  'A',  'z',  '0', 0x7E,
                                                  0x80, 0xA0, 0xA1, 0xA5, 0xDF, 0xFD};
      bytes.push_back(kSingles[Pick(std::size(kSingles))]);
    }
  }

  static constexpr std::size_t kRareKinds = 5;
  void AddRare(Bytes& bytes) { AddRare(bytes, Pick(kRareKinds)); }
  void AddRare(Bytes& bytes, std::size_t kind) {
    switch (kind) {
      case 0:
        if (!zeroCells_.empty()) Add(bytes, zeroCells_[Pick(zeroCells_.size())]);
        break;
      case 1: {  // a lead with a trail outside 0x40..0xFE
        static constexpr std::uint8_t kBadTrails[] = {0x01, 0x20, 0x3F, 0xFF};
        bytes.push_back(pairs_[Pick(pairs_.size())][0]);
        bytes.push_back(kBadTrails[Pick(std::size(kBadTrails))]);
        break;
      }
      case 2:
        bytes.push_back(0);
        break;
      case 3:
        bytes.push_back(0xFF);
        break;
      default: {  // control codes, three of which code page 932 maps to each other (not 0x1B between them)
        static constexpr std::uint8_t kControls[] = {0x1A, 0x1B, 0x1C, 0x7F, 0x01};
        bytes.push_back(kControls[Pick(std::size(kControls))]);
      }
    }
  }

  std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

 private:
  static void Add(Bytes& bytes, const std::array<std::uint8_t, 2>& pair) {
    bytes.push_back(pair[0]);
    bytes.push_back(pair[1]);
  }

  const Page& page_;
  std::mt19937 random_;
  std::vector<std::array<std::uint8_t, 2>> pairs_;
  std::vector<std::array<std::uint8_t, 2>> zeroCells_;
};

void ExpectAgrees(const Page& page, const Bytes& bytes, const std::string& what) {
  ASSERT_EQ(Call(page.method, HexText(bytes)), Decode(page.decode, Closed(bytes)))
      << page.name << " " << what << ", " << bytes.size() << " bytes";
}

class DbcsWidePaths : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const bool supported = detail::UseWideDbcsPaths(GetParam());
    if (GetParam() && !supported) GTEST_SKIP() << "no AVX-512 VBMI2 on this processor";
  }
  void TearDown() override { detail::UseWideDbcsPaths(true); }
};

TEST_P(DbcsWidePaths, RandomPairHeavyTexts) {
  for (const Page& page : kPages) {
    Texts texts(page, 20261227);
    for (int round = 0; round < 300; ++round) {
      // Lengths around a few windows, and now and then the longest input.
      const std::size_t length = round % 50 == 0 ? 8191 : 1 + texts.Pick(round % 2 == 0 ? 300 : 2000);
      const unsigned rarePercent = static_cast<unsigned>(round % 3);  // 0, 1 or 2 per cent
      Bytes bytes;
      while (bytes.size() < length) texts.AddCharacter(bytes, rarePercent);
      bytes.resize(length);  // may cut a pair: the text then ends on its lead
      ExpectAgrees(page, bytes, "round " + std::to_string(round));
    }
  }
}

// One unusual character after every count of leading bytes (so at every place of a window
// and across its end), in runs of pairs, with a single byte or not before it to change the
// pairs' alignment.
TEST_P(DbcsWidePaths, UnusualCharacterAtEveryOffset) {
  for (const Page& page : kPages) {
    Texts texts(page, 7);
    for (std::size_t before = 0; before < 140; ++before) {
      for (std::size_t kind = 0; kind < Texts::kRareKinds; ++kind) {
        Bytes bytes;
        if (before % 2 == 1) bytes.push_back('a');
        while (bytes.size() < before) texts.AddPair(bytes);
        bytes.resize(before);
        const std::size_t at = bytes.size();
        texts.AddRare(bytes, kind);
        for (int i = 0; i < 80; ++i) texts.AddPair(bytes);
        ExpectAgrees(page, bytes, "unusual byte at " + std::to_string(at) + ", kind " + std::to_string(kind));
      }
    }
  }
}

// The wide decoder takes windows in runs of several; an unusual character far into a long
// text, in any window of a run and in a later run, in pair-heavy or mixed text, must stop
// it at that window with the windows before it kept.
TEST_P(DbcsWidePaths, UnusualCharacterFarIntoTheText) {
  for (const Page& page : kPages) {
    Texts texts(page, 17);
    for (std::size_t at = 100; at < 2400; at += 97) {
      for (std::size_t kind = 0; kind < Texts::kRareKinds; ++kind) {
        for (const bool mixed : {false, true}) {
          Bytes bytes;
          while (bytes.size() < at) mixed ? texts.AddCharacter(bytes, 0) : texts.AddPair(bytes);
          texts.AddRare(bytes, kind);
          while (bytes.size() < at + 300) mixed ? texts.AddCharacter(bytes, 0) : texts.AddPair(bytes);
          ExpectAgrees(page, bytes, "unusual byte after " + std::to_string(at) + ", kind " + std::to_string(kind));
        }
      }
    }
  }
}

// Runs of pairs of every length up to a few windows, ending on a whole pair or on a lead
// alone (its trail is then the first closing zero), after zero to three single bytes.
TEST_P(DbcsWidePaths, EveryLengthOfPairRuns) {
  for (const Page& page : kPages) {
    Texts texts(page, 11);
    for (std::size_t singles = 0; singles < 4; ++singles) {
      for (std::size_t length = 1; length <= 200; ++length) {
        Bytes bytes(singles, 'x');
        while (bytes.size() < length) texts.AddPair(bytes);
        bytes.resize(length);
        ExpectAgrees(page, bytes, std::to_string(singles) + " singles first");
      }
    }
  }
}

// Windows that mix single bytes and pairs: one pair (with a cell, or without) among single
// bytes, and one single byte among pairs, at every place of a window and across its end.
TEST_P(DbcsWidePaths, OnePairOrSingleByteAtEveryOffset) {
  for (const Page& page : kPages) {
    Texts texts(page, 13);
    for (std::size_t at = 0; at < 140; ++at) {
      for (const int kind : {0, 1, 2}) {  // 0: pair among singles; 1: pair without a cell; 2: single among pairs
        Bytes bytes;
        if (kind == 2) {
          while (bytes.size() < at) texts.AddPair(bytes);
          bytes.resize(at);
          bytes.push_back('s');
          while (bytes.size() < 200) texts.AddPair(bytes);
        } else {
          bytes.assign(at, 'a');
          if (kind == 0) texts.AddPair(bytes);
          if (kind == 1) texts.AddRare(bytes, 0);
          bytes.resize(200, ' ');
        }
        ExpectAgrees(page, bytes, "kind " + std::to_string(kind) + " at " + std::to_string(at));
      }
    }
  }
}

// The writer on its own: code points of every number of digits, in runs of every length,
// all from 10000 up or mixed; exactly the plain writer's text, and nothing past its end.
TEST_P(DbcsWidePaths, ReferenceWriterMatchesThePlainWriter) {
  std::mt19937 random(5);
  const auto pick = [&random](unsigned low, unsigned high) {
    return static_cast<std::uint16_t>(std::uniform_int_distribution<unsigned>(low, high)(random));
  };
  for (int round = 0; round < 600; ++round) {
    const std::size_t count =
        round < 200 ? static_cast<std::size_t>(round) + 1 : pick(1, round % 100 == 0 ? 8191 : 400);
    const int mix = round % 4;  // 0: all from 10000 up; 1: one small in 16; 2: any; 3: one digit
    std::vector<std::uint16_t> codePoints(count);
    for (std::uint16_t& codePoint : codePoints) {
      codePoint = mix == 0   ? pick(10000, 65535)
                  : mix == 1 ? (pick(0, 15) == 0 ? pick(1, 9999) : pick(10000, 65535))
                  : mix == 2 ? (pick(0, 1) == 0 ? pick(1, 65535) : pick(1, 999))
                             : pick(1, 9);
    }
    std::u16string expected(8 * count, u'\0');
    expected.resize(static_cast<std::size_t>(
        WriteReferences(std::span<const std::uint16_t>(codePoints), expected.data()) - expected.data()));
    constexpr std::size_t kGuard = 64;
    std::u16string text(expected.size() + kGuard, u'?');
    char16_t* const end = WriteReferencesExact(codePoints, text.data());
    ASSERT_EQ(static_cast<std::size_t>(end - text.data()), expected.size()) << "round " << round;
    ASSERT_EQ(text.substr(0, expected.size()), expected) << "round " << round;
    ASSERT_EQ(text.substr(expected.size()), std::u16string(kGuard, u'?')) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(WideAndFallback, DbcsWidePaths, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Wide" : "Fallback"; });

}  // namespace
}  // namespace tessarine
