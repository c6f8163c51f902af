// The fast parser and single-byte decoders, and the shared 949/950 loop, against the
// reference model over generated inputs. The four double-byte modules are compared in
// model_dbcs_diff_test.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "model/DiffBattery.h"

namespace tessarine::model {
namespace {

constexpr Method kSingleByteMethods[] = {Method::ToString1256, Method::ToString1255, Method::ToString1250,
                                         Method::ToString1251, Method::ToString1253, Method::ToString1254,
                                         Method::ToString1257, Method::ToString1258, Method::ToString874};

TEST(ModelDiff, HexTextToBytes) {
  MismatchLog log("HexTextToBytes");
  InputGenerator generator(kDiffSeed);
  const auto check = [&](const std::u16string& text) {
    log.Compare(Show(text), FastParse(text), HexTextToBytes(text));
  };
  for (int i = 0; i < 3000; ++i) {
    check(generator.NoisyText(48));
    check(generator.HexText(generator.RandomBytes(16)));
    check(generator.HexText(generator.BoundaryBytes(16)));
  }
  // Every length up to 40 with each kind of character, and the lengths around the limit.
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char16_t c : {u'4', u' ', u'z', char16_t{0xD83D}}) check(std::u16string(length, c));
  }
  for (std::size_t length = 32760; length <= 32770; ++length) {
    std::u16string text(length, u'\0');
    for (auto& c : text) c = generator.AnyCodeUnit();
    check(text);
    check(std::u16string(length, u'F'));
  }
}

TEST(ModelDiff, SingleByteDecoders) {
  for (const Method method : kSingleByteMethods) {
    const auto fast = FastDecoderOf(method);
    const auto model = ModelDecoderOf(method, &SingleByteModule);
    CheckDecoder(MethodName(method) + " decoder", static_cast<std::uint32_t>(method), fast, model);
    CheckDecoderAtPositionLimit(MethodName(method) + " decoder", kSingleByteEndings, fast, model);
  }
}

TEST(ModelDiff, SingleByteMethods) {
  for (const Method method : kSingleByteMethods) {
    CheckMethod(method, &SingleByteModule);
    CheckMethodAtLengthLimit(method, &SingleByteModule);
  }
}

// The loop behind code pages 949 and 950 with a made-up table: cells of every kind (zero,
// below and above 0x8000) wherever they stand, so no case hides behind a real table's gaps.
TEST(ModelDiff, SharedDoubleByteLoop) {
  auto table = std::make_unique<DbcsCodeTable>();
  std::mt19937 rng(kDiffSeed);
  for (auto& cell : table->cells) cell = rng() % 6 == 0 ? 0 : static_cast<std::uint16_t>(1 + rng() % 0xFFFF);
  for (const std::uint16_t byteFF : {std::uint16_t{0xF8F7}, std::uint16_t{0x0041}}) {
    const auto fast = [&](ByteArrayView bytes) { return FastDbcsDecode(bytes, *table, byteFF); };
    const auto model = [&](ByteArrayView bytes) {
      return DbcsBytesToEntities(bytes, *table, static_cast<std::int16_t>(byteFF));
    };
    const std::string what = "shared double-byte loop, 0xFF as " + std::to_string(byteFF);
    CheckDecoder(what, byteFF, fast, model);
    CheckDecoderAtPositionLimit(what, kDoubleByteEndings, fast, model);
  }
}

}  // namespace
}  // namespace tessarine::model
