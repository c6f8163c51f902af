#include "model/ReferenceModel.h"

#include <cmath>

namespace tessarine::model {
namespace {

constexpr std::int32_t kInt16Min = -32768;
constexpr std::int32_t kInt16Max = 32767;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The value of a hexadecimal digit, or -1 for any other character.
int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// a + b in signed 16-bit arithmetic: false, and `value` untouched, when the sum leaves
// -32768..32767.
bool Add16(std::int16_t& value, int b) {
  const std::int32_t sum = std::int32_t{value} + b;
  if (sum < kInt16Min || sum > kInt16Max) return false;
  value = static_cast<std::int16_t>(sum);
  return true;
}

// x rounded to the nearest integer, ties to the even one.
double RoundHalfToEven(double x) {
  const double below = std::floor(x);
  const double fraction = x - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// The value of a text read by the "&H" number rules: blanks (U+0020, U+0009, U+000A)
// dropped wherever they stand, then hexadecimal digits read from the left after "&H"
// until the first other character; 0 when there is no digit.
long ReadAmpHNumber(std::u16string_view text) {
  std::u16string kept;
  for (const char16_t c : text) {
    if (!IsBlank(c)) kept += c;
  }
  if (kept.size() < 2 || kept[0] != u'&' || (kept[1] != u'H' && kept[1] != u'h')) return 0;
  long value = 0;
  for (std::size_t i = 2; i < kept.size(); ++i) {
    const int digit = HexDigitValue(kept[i]);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

// Mid(text, start, count) with `start` counted from 1: up to `count` characters, fewer
// at the end of the text, none when `start` lies past it.
std::u16string Mid(std::u16string_view text, std::int32_t start, std::int32_t count) {
  std::u16string part;
  for (std::int32_t i = start; i < start + count; ++i) {
    if (i < 1 || static_cast<std::size_t>(i) > text.size()) break;
    part += text[static_cast<std::size_t>(i - 1)];
  }
  return part;
}

// A number to an unsigned byte: rounded, then it must lie within 0..255.
bool ToByte(double value, std::uint8_t& byte) {
  const double rounded = RoundHalfToEven(value);
  if (rounded < 0 || rounded > 255) return false;
  byte = static_cast<std::uint8_t>(rounded);
  return true;
}

// The automation runtime's number-to-text: a blank (a minus sign for a negative number),
// then the digits.
struct NumberText {
  char16_t chars[12];
  int length;
};

NumberText NumberToText(std::int32_t number) {
  char16_t digits[10];
  int count = 0;
  std::int64_t rest = number < 0 ? -std::int64_t{number} : std::int64_t{number};
  do {
    digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  NumberText text{};
  text.chars[text.length++] = number < 0 ? u'-' : u' ';
  while (count > 0) text.chars[text.length++] = digits[--count];
  return text;
}

// "&#", the number's text with the blanks at both ends trimmed, ";".
void AppendReference(std::int32_t codePoint, std::u16string& text) {
  const NumberText number = NumberToText(codePoint);
  int first = 0;
  int last = number.length;
  while (first < last && number.chars[first] == u' ') ++first;
  while (last > first && number.chars[last - 1] == u' ') --last;
  text += u"&#";
  text.append(number.chars + first, static_cast<std::size_t>(last - first));
  text += u';';
}

// A read of element `position` of a zero-based array: the position, compared as an
// unsigned number, must be below the element count.
bool ReadElement(ByteArrayView bytes, std::int16_t position, std::uint8_t& byte) {
  const auto offset = static_cast<std::uint32_t>(static_cast<std::int32_t>(position));
  if (offset >= bytes.size()) return false;
  byte = bytes[offset];
  return true;
}

// A cell as the signed 16-bit entry it stands for, sign-extended to 32 bits.
std::int32_t Entry(std::uint16_t cell) { return static_cast<std::int32_t>(static_cast<std::int16_t>(cell)); }

// The entry of a pair, or false when an index lies outside the table's bounds.
bool PairEntry(const DbcsCodeTable& table, std::uint8_t lead, std::uint8_t trail, std::int32_t& code) {
  const auto leadIndex = static_cast<std::uint32_t>(lead - 0x81);
  if (leadIndex >= 126) return false;
  const auto trailIndex = static_cast<std::uint32_t>(trail - 0x40);
  if (trailIndex >= 191) return false;
  code = Entry(table.cells[leadIndex + trailIndex * 126]);
  return true;
}

// Step 4 of every loop: lift a negative code by 65536, then write its reference.
void AppendCode(std::int32_t code, std::u16string& text) {
  if (code < 0) code += 65536;
  AppendReference(code, text);
}

DecodedText Failed(ErrorNumber error) { return {error, {}}; }
DecodedText Finished(std::u16string text) { return {ErrorNumber::None, std::move(text)}; }

}  // namespace

ParsedBytes HexTextToBytes(std::u16string_view InputText) {
  // The length into a signed 16-bit integer.
  if (InputText.size() > static_cast<std::size_t>(kInt16Max)) return {ErrorNumber::Overflow, {}};
  const auto length = static_cast<std::int16_t>(InputText.size());

  // Upper bound length / 4 + 1, rounded; elements 0 to the upper bound, all 0.
  const double upper = RoundHalfToEven(static_cast<double>(length) / 4.0 + 1.0);
  std::vector<std::uint8_t> array(static_cast<std::size_t>(upper) + 1, 0);

  std::int16_t index = 0;
  std::int16_t position = 3;
  while (position <= length) {
    const std::u16string number = u"&H" + Mid(InputText, position, 2);
    std::uint8_t byte = 0;
    if (!ToByte(static_cast<double>(ReadAmpHNumber(number)), byte)) return {ErrorNumber::Overflow, {}};
    if (static_cast<std::size_t>(index) >= array.size()) return {ErrorNumber::SubscriptOutOfRange, {}};
    array[static_cast<std::size_t>(index)] = byte;
    if (!Add16(index, 1)) return {ErrorNumber::Overflow, {}};
    if (!Add16(position, 4)) return {ErrorNumber::Overflow, {}};
  }
  if (static_cast<std::size_t>(index) >= array.size()) return {ErrorNumber::SubscriptOutOfRange, {}};
  array[static_cast<std::size_t>(index)] = 0;
  return {ErrorNumber::None, std::move(array)};
}

DecodedText SingleByteBytesToEntities(ByteArrayView bytes, const SingleByteCodeTable& table, SingleByteRule rule) {
  std::int16_t position = 0;
  std::u16string text;
  for (;;) {
    std::uint8_t byte = 0;
    if (!ReadElement(bytes, position, byte)) return Failed(ErrorNumber::SubscriptOutOfRange);
    std::int32_t code = byte;
    if (byte >= rule.threshold) {
      const auto index = static_cast<std::uint32_t>(byte - rule.lowerBound);
      if (index >= static_cast<std::uint32_t>(rule.length)) return Failed(ErrorNumber::SubscriptOutOfRange);
      code = Entry(table[index]);
    }
    if (code != 0) AppendCode(code, text);
    if (!Add16(position, 1)) return Failed(ErrorNumber::Overflow);
    if (code == 0) return Finished(std::move(text));
  }
}

DecodedText GbkBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table) {
  std::int16_t position = 0;
  std::u16string text;
  for (;;) {
    std::uint8_t byte = 0;
    if (!ReadElement(bytes, position, byte)) return Finished(std::move(text));
    std::int32_t code = 0;
    bool skipped = false;  // a pair outside the trail range: nothing written, walk goes on
    if (byte <= 0x7F) {
      code = byte;
    } else if (byte == 0x80) {
      code = 8364;
    } else if (byte == 0xFF) {
      code = -1803;
    } else {
      if (!Add16(position, 1)) return Finished(std::move(text));
      std::uint8_t trail = 0;
      if (!ReadElement(bytes, position, trail)) return Finished(std::move(text));
      if (trail == 0) {
        code = 0;
      } else if (!PairEntry(table, byte, trail, code)) {
        skipped = true;
      }
    }
    if (!skipped && code != 0) AppendCode(code, text);
    if (!Add16(position, 1)) return Finished(std::move(text));
    if (!skipped && code == 0) return Finished(std::move(text));
  }
}

DecodedText ShiftJisBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table) {
  std::int16_t position = 0;
  std::u16string text;
  for (;;) {
    std::uint8_t byte = 0;
    if (!ReadElement(bytes, position, byte)) return Failed(ErrorNumber::SubscriptOutOfRange);
    std::int32_t code = 0;
    if (byte <= 0x7F) {
      if (byte == 0x7F) {
        code = 26;
      } else if (byte == 0x1A) {
        code = 28;
      } else if (byte == 0x1C) {
        code = 127;
      } else {
        code = byte;
      }
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      code = byte - 320;
    } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      if (!Add16(position, 1)) return Failed(ErrorNumber::Overflow);
      std::uint8_t trail = 0;
      if (!ReadElement(bytes, position, trail)) return Failed(ErrorNumber::SubscriptOutOfRange);
      if (trail == 0) {
        code = 0;
      } else if (!PairEntry(table, byte, trail, code)) {
        return Failed(ErrorNumber::SubscriptOutOfRange);
      }
    } else {
      code = byte;  // 0x80, 0xA0, 0xFD, 0xFE, 0xFF
    }
    if (code != 0) AppendCode(code, text);
    if (!Add16(position, 1)) return Failed(ErrorNumber::Overflow);
    if (code == 0) return Finished(std::move(text));
  }
}

DecodedText DbcsBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table, std::int16_t byteFFEntry) {
  std::int16_t position = 0;
  std::u16string text;
  for (;;) {
    std::uint8_t byte = 0;
    if (!ReadElement(bytes, position, byte)) return Failed(ErrorNumber::SubscriptOutOfRange);
    std::int32_t code = 0;
    if (byte <= 0x80) {
      code = byte;
    } else if (byte == 0xFF) {
      code = byteFFEntry;
    } else {
      if (!Add16(position, 1)) return Failed(ErrorNumber::Overflow);
      std::uint8_t trail = 0;
      if (!ReadElement(bytes, position, trail)) return Failed(ErrorNumber::SubscriptOutOfRange);
      if (trail == 0) {
        code = 0;
      } else if (!PairEntry(table, byte, trail, code)) {
        return Failed(ErrorNumber::SubscriptOutOfRange);
      }
    }
    if (code != 0) AppendCode(code, text);
    if (!Add16(position, 1)) return Failed(ErrorNumber::Overflow);
    if (code == 0) return Finished(std::move(text));
  }
}

}  // namespace tessarine::model
