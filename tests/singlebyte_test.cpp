#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "singlebyte/SingleByteModules.h"

namespace tessarine {
namespace {

using testing::Decode;
using testing::Decoded;
using testing::Fails;
using testing::Ok;

using DecoderFn = ErrorNumber (*)(ByteArrayView, EntityBuffer&) noexcept;

struct Module {
  const char* name;
  DecoderFn decode;
  const SingleByteCodeTable& table;
  std::uint8_t lowerBound;  // byte of the first cell
  std::size_t length;       // cells the decoder may read
};

const std::vector<Module>& Modules() {
  static const std::vector<Module> modules = {
      {"Hebrew", &Hebrew::BytesToEntities, Hebrew::LoadTable(), 0x80, 128},
      {"Arabic", &Arabic::BytesToEntities, Arabic::LoadTable(), 0x80, 128},
      {"Vietnam", &Vietnam::BytesToEntities, Vietnam::LoadTable(), 0x80, 128},
      {"Greek", &Greek::BytesToEntities, Greek::LoadTable(), 0x80, 127},
      {"Turkish", &Turkish::BytesToEntities, Turkish::LoadTable(), 0x80, 128},
      {"Cyrillic", &Cyrillic::BytesToEntities, Cyrillic::LoadTable(), 0x80, 128},
      {"Baltic", &Baltic::BytesToEntities, Baltic::LoadTable(), 0x80, 128},
      {"Thai", &Thai::BytesToEntities, Thai::LoadTable(), 0x80, 128},
      {"EastEurope", &EastEurope::BytesToEntities, EastEurope::LoadTable(), 0xA0, 96},
  };
  return modules;
}

const Module& ModuleNamed(const std::string& name) {
  for (const Module& module : Modules()) {
    if (name == module.name) return module;
  }
  throw std::invalid_argument(name);
}

std::uint16_t Cell(const Module& module, std::uint8_t byte) { return module.table[byte - module.lowerBound]; }

std::vector<std::uint8_t> Bytes(std::uint8_t first, std::uint8_t last) {
  std::vector<std::uint8_t> bytes;
  for (int b = first; b <= last; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
  return bytes;
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

struct DecodeCase {
  std::string module;  // "*" for every module
  std::vector<std::uint8_t> bytes;
  Decoded expected;
};

TEST(SingleByteDecoders, EdgeCases) {
  const Decoded subscript = Fails(ErrorNumber::SubscriptOutOfRange);
  const std::vector<DecodeCase> cases = {
      {"*", {0x48, 0x69, 0x00, 0x00}, Ok("&#72;&#105;")},
      {"*", {0x00, 0x41, 0x00, 0x00}, Ok("")},
      {"Hebrew", {0x0A, 0x09, 0x7F, 0x00, 0x00}, Ok("&#10;&#9;&#127;")},
      {"Arabic", {0x0A, 0x09, 0x7F, 0x00, 0x00}, Ok("&#10;&#9;&#127;")},
      {"Vietnam", {0x0A, 0x09, 0x7F, 0x00, 0x00}, Ok("&#10;&#9;&#127;")},
      {"Greek", {0x0A, 0x09, 0x7F, 0x00, 0x00}, Ok("&#10;&#9;&#127;")},
      {"Turkish", {0x0A, 0x09, 0x7F, 0x00, 0x00}, Ok("&#10;&#9;&#127;")},
      {"Cyrillic", {0x0A, 0x09, 0x7F, 0x00, 0x00}, Ok("&#10;&#9;&#127;")},
      {"Baltic", {0x0A, 0x09, 0x7F, 0x00, 0x00}, Ok("&#10;&#9;&#127;")},
      {"Thai", {0x0A, 0x09, 0x7F, 0x00, 0x00}, Ok("&#10;&#9;&#127;")},
      {"EastEurope", {0x0A, 0x09, 0x7F, 0x00, 0x00}, subscript},
      // An unset cell ends the text without error.
      {"Cyrillic", {0x41, 0x98, 0x42, 0x00, 0x00}, Ok("&#65;")},
      {"Baltic", {0xA1, 0x41, 0x00, 0x00}, Ok("")},
      {"Hebrew", {0x80, 0xCA, 0x41, 0x00, 0x00}, Ok("&#8364;")},
      {"Hebrew", {0xE0, 0x81, 0xFF, 0x41, 0x00, 0x00}, Ok("&#1488;&#129;")},
      // Greek: 0xFF lies past the table, its other undefined bytes end the text.
      {"Greek", {0x41, 0xAA, 0x42, 0x00, 0x00}, Ok("&#65;")},
      {"Greek", {0x41, 0xFF, 0x42, 0x00, 0x00}, subscript},
      {"Greek", {0xE1, 0xE2, 0x00, 0x00}, Ok("&#945;&#946;")},
      {"Greek", {0xFE, 0x00, 0x00}, Ok("&#974;")},
      {"Greek", {0x41, 0x00, 0xFF, 0x00, 0x00}, Ok("&#65;")},
      // EastEurope: 0x7F..0x9F lie before the table; its cells are those of ISO 8859-2.
      {"EastEurope", {0x41, 0x7F, 0x00, 0x00}, subscript},
      {"EastEurope", {0x41, 0x80, 0x00, 0x00}, subscript},
      {"EastEurope", {0x41, 0x90, 0x00, 0x00}, subscript},
      {"EastEurope", {0x41, 0x9F, 0x00, 0x00}, subscript},
      {"EastEurope", {0x41, 0x00, 0x90, 0x00, 0x00}, Ok("&#65;")},
      {"EastEurope", {0x7E, 0xA1, 0xB9, 0x00, 0x00}, Ok("&#126;&#260;&#353;")},
      {"EastEurope", {0xA0, 0xFF, 0x00, 0x00}, Ok("&#160;&#729;")},
      // Thai: Private Use Area values are written unsigned; C1 fills.
      {"Thai", {0xDB, 0x00, 0x00}, Ok("&#63681;")},
      {"Thai", {0xA1, 0xFF, 0x00, 0x00}, Ok("&#3585;&#63688;")},
      {"Thai", {0x81, 0x9F, 0x00, 0x00}, Ok("&#129;&#159;")},
      {"Arabic", {0xC7, 0x90, 0xFF, 0x00, 0x00}, Ok("&#1575;&#1711;&#1746;")},
      // Combining marks stay references of their own.
      {"Vietnam", {0xC3, 0xEC, 0x81, 0x41, 0x00, 0x00}, Ok("&#258;&#769;")},
      {"Turkish", {0xD0, 0xDD, 0xFE, 0x00, 0x00}, Ok("&#286;&#304;&#351;")},
      // Hand-made byte runs: a read past the end is the subscript error, and a run that
      // ends on a byte whose code is 0 is never read beyond.
      {"*", {}, subscript},
      {"*", {0x41, 0x42}, subscript},
      {"Cyrillic", {0x41, 0x98}, Ok("&#65;")},
      {"*", {0x41, 0x00}, Ok("&#65;")},
  };
  for (const DecodeCase& c : cases) {
    for (const Module& module : Modules()) {
      if (c.module != "*" && c.module != module.name) continue;
      EXPECT_EQ(Decode(module.decode, c.bytes), c.expected) << module.name << " " << ::testing::PrintToString(c.bytes);
    }
  }
}

// The cells each table leaves 0, and how many it sets.
struct TableShape {
  std::string module;
  std::size_t setCells;
  std::vector<std::uint8_t> unset;
};

TEST(SingleByteTables, SetAndUnsetCells) {
  const std::vector<TableShape> shapes = {
      {"Hebrew", 117, Join({{0xCA}, Bytes(0xD9, 0xDF), {0xFB, 0xFC, 0xFF}})},
      {"Arabic", 128, {}},
      {"Vietnam", 119, Join({{0x81, 0x8A}, Bytes(0x8D, 0x90), {0x9A, 0x9D, 0x9E}})},
      {"Greek", 111, Join({{0x81, 0x88, 0x8A}, Bytes(0x8C, 0x90), {0x98, 0x9A}, Bytes(0x9C, 0x9F), {0xAA, 0xD2}})},
      {"Turkish", 121, Join({{0x81}, Bytes(0x8D, 0x90), {0x9D, 0x9E}})},
      {"Cyrillic", 127, {0x98}},
      {"Baltic", 116, {0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F, 0xA1, 0xA5}},
      {"Thai", 128, {}},
      {"EastEurope", 96, {}},
  };
  for (const TableShape& shape : shapes) {
    const Module& module = ModuleNamed(shape.module);
    std::vector<std::uint8_t> unset;
    for (std::size_t i = 0; i < module.length; ++i) {
      if (module.table[i] == 0) unset.push_back(static_cast<std::uint8_t>(module.lowerBound + i));
    }
    EXPECT_EQ(module.length - unset.size(), shape.setCells) << shape.module;
    EXPECT_EQ(unset, shape.unset) << shape.module;
  }
}

TEST(SingleByteTables, FilledCells) {
  // Hebrew and Thai give some bytes their code page leaves undefined the C1 control of
  // the same value.
  for (const std::uint8_t b : Join({{0x81, 0x8A}, Bytes(0x8C, 0x90), {0x9A}, Bytes(0x9C, 0x9F)})) {
    EXPECT_EQ(Cell(ModuleNamed("Hebrew"), b), b) << "Hebrew " << int{b};
  }
  for (const std::uint8_t b : Join({Bytes(0x81, 0x84), Bytes(0x86, 0x90), Bytes(0x98, 0x9F)})) {
    EXPECT_EQ(Cell(ModuleNamed("Thai"), b), b) << "Thai " << int{b};
  }

  // Thai's eight Private Use Area values, numbered on in byte order, are the only cells
  // of any table at or above 0x8000.
  const std::vector<std::uint8_t> privateUse = Join({Bytes(0xDB, 0xDE), Bytes(0xFC, 0xFF)});
  for (std::size_t i = 0; i < privateUse.size(); ++i) {
    EXPECT_EQ(Cell(ModuleNamed("Thai"), privateUse[i]), 0xF8C1 + i) << int{privateUse[i]};
  }
  for (const Module& module : Modules()) {
    const auto high = std::count_if(module.table.begin(), module.table.begin() + static_cast<long>(module.length),
                                    [](std::uint16_t cell) { return cell >= 0x8000; });
    EXPECT_EQ(high, module.name == std::string("Thai") ? 8 : 0) << module.name;
  }
}

TEST(SingleByteTables, EastEuropeHoldsIso8859_2) {
  // The cells where ISO 8859-2 and Windows code page 1250 differ hold the ISO values.
  const std::vector<std::pair<std::uint8_t, std::uint16_t>> cells = {
      {0xA1, 0x0104}, {0xA5, 0x013D}, {0xA6, 0x015A}, {0xA9, 0x0160}, {0xAB, 0x0164},
      {0xAC, 0x0179}, {0xAE, 0x017D}, {0xB1, 0x0105}, {0xB5, 0x013E}, {0xB6, 0x015B},
      {0xB7, 0x02C7}, {0xB9, 0x0161}, {0xBB, 0x0165}, {0xBC, 0x017A}, {0xBE, 0x017E},
  };
  for (const auto& [byte, codePoint] : cells) {
    EXPECT_EQ(Cell(ModuleNamed("EastEurope"), byte), codePoint) << int{byte};
  }
  // ...and where the two agree, the shared value: the table starts at the no-break space.
  EXPECT_EQ(Cell(ModuleNamed("EastEurope"), 0xA0), 0x00A0);
  EXPECT_EQ(Cell(ModuleNamed("EastEurope"), 0xFF), 0x02D9);
}

TEST(SingleByteDecoders, PositionLimit) {
  // The position is a signed 16-bit integer advanced after every byte, the last included,
  // so the byte that ends the text must lie at position 32766 or earlier.
  std::vector<std::uint8_t> longest(32766, 0x41);
  longest.push_back(0x00);
  std::vector<std::uint8_t> tooLong(32767, 0x41);
  tooLong.push_back(0x00);

  std::string expected;
  for (int i = 0; i < 32766; ++i) expected += "&#65;";
  for (const Module& module : Modules()) {
    const Decoded decoded = Decode(module.decode, longest);
    EXPECT_EQ(decoded.error, ErrorNumber::None) << module.name;
    EXPECT_TRUE(decoded.text == expected) << module.name << ": " << decoded.text.size() << " characters";
    EXPECT_EQ(Decode(module.decode, tooLong), Fails(ErrorNumber::Overflow)) << module.name;
  }
}

}  // namespace
}  // namespace tessarine
