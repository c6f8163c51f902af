// A slow, plain rendering of the conversion rules, used to check the fast code.
//
// Everything here is written from the conversion rules alone, one character and one byte
// at a time: its own "&H" number reading, its own rounding, its own checked 16-bit
// position arithmetic, its own decoding loops and its own decimal writing. It shares
// nothing with the fast code but the constant code tables (data) and the error numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ByteArray.h"
#include "common/CodeTables.h"
#include "common/Errors.h"
#include "component/Tessarine.h"

namespace tessarine::model {

// The bytes HexTextToBytes makes, or the error it raises (then no bytes).
struct ParsedBytes {
  ErrorNumber error = ErrorNumber::None;
  std::vector<std::uint8_t> bytes;
  bool operator==(const ParsedBytes&) const = default;
};

// What a decoder or a method gives: the text, or the error (then the text is empty).
struct DecodedText {
  ErrorNumber error = ErrorNumber::None;
  std::u16string text;
  bool operator==(const DecodedText&) const = default;
};

// ---- The procedures ----

ParsedBytes HexTextToBytes(std::u16string_view InputText);

// What sets one single-byte module apart, besides its table.
struct SingleByteRule {
  int threshold;   // bytes from here up are looked up
  int lowerBound;  // byte of the table's first cell
  int length;      // cells in the table
};

DecodedText SingleByteBytesToEntities(ByteArrayView bytes, const SingleByteCodeTable& table, SingleByteRule rule);

// GBK: never fails. A lead with a trail outside 0x40..0xFE takes both bytes, writes
// nothing and goes on; a walk that would read past the bytes or step past 32767 ends
// there with the text so far.
DecodedText GbkBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table);

DecodedText ShiftJisBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table);

// The shared procedure of code pages 949 and 950; `byteFFEntry` is the 16-bit form of
// the code point of the single byte 0xFF.
DecodedText DbcsBytesToEntities(ByteArrayView bytes, const DbcsCodeTable& table, std::int16_t byteFFEntry);

// ---- The thirteen modules ----

constexpr bool IsDoubleByte(Method method) noexcept {
  return method == Method::ToString936 || method == Method::ToString932 || method == Method::ToString949 ||
         method == Method::ToString950;
}

// The module behind a single-byte method (ReferenceSingleByteModules.cpp).
DecodedText SingleByteModule(Method method, ByteArrayView bytes);

// The module behind a double-byte method (ReferenceDoubleByteModules.cpp); needs the
// four double-byte code tables.
DecodedText DoubleByteModule(Method method, ByteArrayView bytes);

// The decoder of any method; pulls in the double-byte tables.
inline DecodedText ModuleBytesToEntities(Method method, ByteArrayView bytes) {
  return IsDoubleByte(method) ? DoubleByteModule(method, bytes) : SingleByteModule(method, bytes);
}

// The conversion sequence of a method: parse, then decode with `module`.
template <class Module>
DecodedText ConvertWith(Module module, Method method, std::u16string_view InputText) {
  const ParsedBytes parsed = HexTextToBytes(InputText);
  if (parsed.error != ErrorNumber::None) return {parsed.error, {}};
  return module(method, ByteArrayView(parsed.bytes.data(), parsed.bytes.size()));
}

inline DecodedText Convert(Method method, std::u16string_view InputText) {
  return ConvertWith(&ModuleBytesToEntities, method, InputText);
}

}  // namespace tessarine::model
