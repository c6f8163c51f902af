// The four double-byte modules (GBK, Shift JIS, Unified Hangul, Big5), decoder and
// method, against the reference model over generated inputs, with their real tables.
#include <gtest/gtest.h>

#include "model/DiffBattery.h"

namespace tessarine::model {
namespace {

constexpr Method kDoubleByteMethods[] = {Method::ToString936, Method::ToString932, Method::ToString949,
                                         Method::ToString950};

TEST(ModelDiff, DoubleByteDecoders) {
  for (const Method method : kDoubleByteMethods) {
    const auto fast = FastDecoderOf(method);
    const auto model = ModelDecoderOf(method, &DoubleByteModule);
    CheckDecoder(MethodName(method) + " decoder", static_cast<std::uint32_t>(method), fast, model);
    CheckDecoderAtPositionLimit(MethodName(method) + " decoder", kDoubleByteEndings, fast, model);
  }
}

TEST(ModelDiff, DoubleByteMethods) {
  for (const Method method : kDoubleByteMethods) {
    CheckMethod(method, &DoubleByteModule);
    CheckMethodAtLengthLimit(method, &DoubleByteModule);
  }
}

// Every pair a lead byte can start, in every double-byte module: each lead 0x81..0xFE
// with each second byte 0x00..0xFF, after a letter and before another.
TEST(ModelDiff, DoubleByteEveryPair) {
  for (const Method method : kDoubleByteMethods) {
    MismatchLog log(MethodName(method) + " pairs");
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int second = 0; second <= 0xFF; ++second) {
        const std::vector<std::uint8_t> bytes = {
            0x41, static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(second), 0x42, 0, 0};
        log.Compare(Show(View(bytes)), FastDecode(method, View(bytes)), DoubleByteModule(method, View(bytes)));
      }
    }
  }
}

}  // namespace
}  // namespace tessarine::model
