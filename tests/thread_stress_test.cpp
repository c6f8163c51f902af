// Sixteen threads call all thirteen methods at once on mixed inputs; every answer must
// equal the one a single thread got first. Run under ThreadSanitizer by tools/run_tsan.sh,
// which also raises the number of rounds (TESSARINE_STRESS_ROUNDS).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "model/InputGenerator.h"

namespace tessarine {
namespace {

constexpr int kThreads = 16;

int Rounds() {
  const char* rounds = std::getenv("TESSARINE_STRESS_ROUNDS");
  return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : 10;
}

// Short and long texts, successes and each kind of failure, for every code page.
std::vector<std::u16string> MixedInputs() {
  model::InputGenerator generator(0x5EED);
  std::vector<std::u16string> inputs = {
      u"",
      u"0x41",
      u"0x410xZZ0x42",
      u"0x410xFF",          // 1253: subscript error
      u"0x410x7F",          // 1250: subscript error
      u"0x820x3F",          // 932, 949, 950: subscript error
      u"0xD60xD00xCE0xC4",  // GBK pairs
      u"0x820xA00xB10x41",  // Shift JIS
      u"0xB00xA10xFF0x41",  // Unified Hangul
      u"0xA40x400xA10x41",  // Big5
      u"0x810x01",          // GBK: a pair without a cell, skipped
  };
  std::u16string longest;
  for (int i = 0; i < 8191; ++i) longest += testing::HexText({static_cast<std::uint8_t>(0x41 + i % 26)});
  inputs.push_back(longest + u"0x");              // 32766 characters: the longest accepted
  inputs.push_back(longest + u"0x4");             // 32767: overflow
  inputs.push_back(std::u16string(32768, u'4'));  // 32768: overflow before parsing
  for (int i = 0; i < 40; ++i) {
    inputs.push_back(generator.HexText(generator.RandomBytes(64)));
    inputs.push_back(generator.HexText(generator.BoundaryBytes(64)));
  }
  for (int i = 0; i < 8; ++i) {
    inputs.push_back(generator.HexText(generator.LongRun(2000, [](ByteArrayView) { return true; })));
  }
  return inputs;
}

// One object's method, called the way a client calls it.
ConversionResult CallMethod(const Tessarine& object, Method method, const std::u16string& input) {
  switch (method) {
    case Method::ToString936:
      return object.ToString936(input);
    case Method::ToString932:
      return object.ToString932(input);
    case Method::ToString949:
      return object.ToString949(input);
    case Method::ToString950:
      return object.ToString950(input);
    case Method::ToString1256:
      return object.ToString1256(input);
    case Method::ToString1255:
      return object.ToString1255(input);
    case Method::ToString1250:
      return object.ToString1250(input);
    case Method::ToString1251:
      return object.ToString1251(input);
    case Method::ToString1253:
      return object.ToString1253(input);
    case Method::ToString1254:
      return object.ToString1254(input);
    case Method::ToString1257:
      return object.ToString1257(input);
    case Method::ToString1258:
      return object.ToString1258(input);
    case Method::ToString874:
      return object.ToString874(input);
  }
  return {};
}

TEST(ThreadStress, SixteenThreadsAllMethodsMatchOneThread) {
  const std::vector<std::u16string> inputs = MixedInputs();
  struct Call {
    Method method;
    std::size_t input;
    ConversionResult expected;
  };
  std::vector<Call> calls;
  for (const MethodInfo& info : kMethods) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      calls.push_back({info.method, i, Tessarine::Convert(info.method, inputs[i])});
    }
  }

  const int rounds = Rounds();
  std::atomic<long> mismatches{0};
  std::atomic<long> done{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const Tessarine object;  // one object per thread, as each apartment has its own
      start.arrive_and_wait();
      for (int round = 0; round < rounds; ++round) {
        // Each thread walks the calls from its own starting point, so different methods
        // and inputs run side by side.
        for (std::size_t k = 0; k < calls.size(); ++k) {
          const Call& call = calls[(k + static_cast<std::size_t>(t) * calls.size() / kThreads) % calls.size()];
          const ConversionResult result = (k + static_cast<std::size_t>(round)) % 2 == 0
                                              ? CallMethod(object, call.method, inputs[call.input])
                                              : Tessarine::Convert(call.method, inputs[call.input]);
          if (result.error != call.expected.error || result.text != call.expected.text) ++mismatches;
          ++done;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(done.load(), static_cast<long>(kThreads) * rounds * static_cast<long>(calls.size()));
}

}  // namespace
}  // namespace tessarine
