/*
 * Builds byte runs for the decoders and texts for the parser from one seeded random sequence. Byte
 * runs are uniform, drawn from the boundary set, or long and mostly decodable; HexText turns a run
 * into text with occasional damage, and NoisyText makes text without any run behind it. All draws
 * advance the same generator, so adding, removing or reordering one changes every input that
 * follows for a given seed.
 */
#include "model/InputGenerator.h"

#include <array>

namespace tessarine::model {

std::vector<std::uint8_t> BoundaryByteSet() {
  std::vector<std::uint8_t> set = {0x00, 0x01, 0x1A, 0x1C, 0x3F, 0x40, 0x41, 0xDF, 0xE0, 0xFC, 0xFD, 0xFE, 0xFF};
  // Adds 36 bytes to the 13 above without overlap, so each of the 49 is equally likely to be
  // drawn.
  for (int b = 0x7E; b <= 0xA1; ++b) set.push_back(static_cast<std::uint8_t>(b));
  return set;
}

// Two zeros match the parser: n complete groups give the upper bound n + 1, so n + 2 elements. A
// lead at the end of the run then finds a zero as its trail.
std::vector<std::uint8_t> Closed(std::vector<std::uint8_t> bytes) {
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

std::vector<std::uint8_t> InputGenerator::RandomBytes(std::size_t maxLength) {
  // The + 1 makes `maxLength` itself possible and keeps the argument of Below above 0, where n - 1
  // would wrap around.
  std::vector<std::uint8_t> bytes(Below(static_cast<std::uint32_t>(maxLength) + 1));
  for (auto& b : bytes) b = static_cast<std::uint8_t>(Below(256));
  return bytes;
}

std::vector<std::uint8_t> InputGenerator::BoundaryBytes(std::size_t maxLength) {
  static const std::vector<std::uint8_t> kSet = BoundaryByteSet();
  std::vector<std::uint8_t> bytes(Below(static_cast<std::uint32_t>(maxLength) + 1));
  for (auto& b : bytes) {
    // A zero ends the decoding and hides the bytes behind it, so it is kept one time in eight and
    // otherwise drawn again. It comes up in 1 of 49 draws, which leaves about 1 in 392.
    do {
      b = kSet[Below(static_cast<std::uint32_t>(kSet.size()))];
    } while (b == 0 && !OneIn(8));
  }
  return bytes;
}

std::vector<std::uint8_t> InputGenerator::LongRun(std::size_t length,
                                                  const std::function<bool(ByteArrayView)>& decodes) {
  static const std::vector<std::uint8_t> kSet = BoundaryByteSet();
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < length) {
    // This byte skips the check by `decodes`. It may be a zero or a failing byte, or a lead that
    // takes the first byte of the next unit as its trail.
    if (OneIn(40)) {
      bytes.push_back(kSet[Below(static_cast<std::uint32_t>(kSet.size()))]);
      continue;
    }
    // A single byte or a pair that the decoder takes; a few tries, then a plain letter.
    std::array<std::uint8_t, 4> unit{0x41, 0, 0, 0};
    std::size_t unitLength = 1;
    for (int attempt = 0; attempt < 16; ++attempt) {
      if (OneIn(2)) {
        unit = {static_cast<std::uint8_t>(1 + Below(255)), 0, 0, 0};
        unitLength = 1;
      } else {
        // Below(0x7E) gives leads 0x81 to 0xFE and Below(0xBF) trails 0x40 to 0xFE, the bounds of
        // the double-byte tables.
        unit = {static_cast<std::uint8_t>(0x81 + Below(0x7E)), static_cast<std::uint8_t>(0x40 + Below(0xBF)), 0, 0};
        unitLength = 2;
      }
      if (decodes(ByteArrayView(unit.data(), unit.size()))) break;
      // Restored after each refusal, so that sixteen refusals in a row leave the letter "A" and
      // the loop still advances.
      unit = {0x41, 0, 0, 0};
      unitLength = 1;
    }
    // Copies the unit without its padding, whose zeros would end the run. A pair added last can
    // make the run one byte longer than `length`.
    bytes.insert(bytes.end(), unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(unitLength));
  }
  return bytes;
}

char16_t InputGenerator::AnyCodeUnit() {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEFabcdef";
  static constexpr char16_t kBlanks[] = u" \t\n";
  static constexpr char16_t kLookAlikes[] = {u'\r',     u'\v',     u'\f',     u'\u00A0', u'\u3000', u'\uFF10',
                                             u'\uFF19', u'\uFF21', u'\uFF41', u'&',      u'H',      u'h',
                                             u'x',      u'-',      u'+',      u'.',      u'G',      u'g'};
  switch (Below(8)) {
    case 0:
    case 1:
    case 2:
      // 22 counts the ten digits and both cases of A to F, leaving out the literal's terminator.
      return kDigits[Below(22)];
    case 3:
      return kBlanks[Below(3)];
    case 4:
      return kLookAlikes[Below(static_cast<std::uint32_t>(std::size(kLookAlikes)))];
    case 5:
      return static_cast<char16_t>(Below(128));
    case 6:
      return static_cast<char16_t>(0xD800 + Below(0x800));  // a surrogate, high or low
    default:
      return static_cast<char16_t>(Below(0x10000));
  }
}

std::u16string InputGenerator::HexText(const std::vector<std::uint8_t>& bytes) {
  static constexpr char16_t kUpper[] = u"0123456789ABCDEF";
  static constexpr char16_t kLower[] = u"0123456789abcdef";
  std::u16string text;
  for (const std::uint8_t b : bytes) {
    if (OneIn(3)) {
      text += u"0x";
    } else {
      // The parser reads the third and fourth characters of a group, so whatever stands in these
      // two places must not change the byte.
      text += AnyCodeUnit();
      text += AnyCodeUnit();
    }
    const char16_t* digits = OneIn(2) ? kUpper : kLower;
    char16_t third = digits[b >> 4];
    char16_t fourth = digits[b & 15];
    // One group in twelve is altered and may no longer stand for its byte, so callers can't expect
    // the text to give back `bytes`.
    if (OneIn(12)) {
      switch (Below(5)) {
        case 0:
          third = AnyCodeUnit();
          break;
        case 1:
          fourth = AnyCodeUnit();
          break;
        case 2:
          third = u" \t\n"[Below(3)];
          break;
        case 3:  // a character outside the BMP takes both places
          third = static_cast<char16_t>(0xD800 + Below(0x400));
          fourth = static_cast<char16_t>(0xDC00 + Below(0x400));
          break;
        default:  // a lone surrogate
          fourth = static_cast<char16_t>(0xDC00 + Below(0x400));
          break;
      }
    }
    text += third;
    text += fourth;
    if (OneIn(200)) text += static_cast<char16_t>(0xD800 + Below(0x800));  // shifts the groups behind it
  }
  // Cuts 1 to 3 units off the end, so 8 become 5, 6 or 7. With 7 left, "0x410x4" has a last group
  // with the single digit 4. The test for empty text keeps the size from going below 0.
  if (!text.empty() && OneIn(4))
    text.resize(text.size() - 1 - Below(static_cast<std::uint32_t>(std::min<std::size_t>(3, text.size()))));
  return text;
}

// Groups of four have no meaning while this is built, so digits, blanks and surrogates fall on any
// place of a group.
std::u16string InputGenerator::NoisyText(std::size_t maxLength) {
  std::u16string text(Below(static_cast<std::uint32_t>(maxLength) + 1), u'\0');
  for (auto& c : text) c = AnyCodeUnit();
  return text;
}

}  // namespace tessarine::model
