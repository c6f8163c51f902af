// Helpers shared by the unit tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/ByteArray.h"
#include "common/EntityBuffer.h"
#include "common/Errors.h"
#include "common/ReferenceWriter.h"
#include "component/Tessarine.h"

namespace tessarine::testing {

// The InputText that carries `bytes`, four characters per byte: "0x41" for 0x41.
inline std::u16string HexText(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::u16string text;
  for (const std::uint8_t b : bytes) {
    text += u"0x";
    text += static_cast<char16_t>(kDigits[b >> 4]);
    text += static_cast<char16_t>(kDigits[b & 15]);
  }
  return text;
}

inline std::u16string U16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// The reference of one code point: "&#" + decimal + ";".
inline std::string Ref(unsigned codePoint) { return "&#" + std::to_string(codePoint) + ";"; }

// `unit` written `count` times.
template <class String>
String Repeat(const String& unit, std::size_t count) {
  String text;
  text.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}
inline std::string Repeat(const char* unit, std::size_t count) { return Repeat(std::string(unit), count); }
inline std::u16string Repeat(const char16_t* unit, std::size_t count) { return Repeat(std::u16string(unit), count); }

// What a decoder gives for `bytes`: its text, or the error it raised.
struct Decoded {
  ErrorNumber error;
  std::string text;
  bool operator==(const Decoded&) const = default;
};

inline Decoded Ok(std::string text) { return {ErrorNumber::None, std::move(text)}; }
inline Decoded Fails(ErrorNumber error) { return {error, ""}; }

template <class Decoder>
Decoded Decode(Decoder decoder, const std::vector<std::uint8_t>& bytes) {
  EntityBuffer entities(bytes.size());
  const ErrorNumber error = decoder(ByteArrayView(bytes.data(), bytes.size()), entities);
  if (error != ErrorNumber::None) return Fails(error);
  std::string text(entities.TextLength(), '\0');
  WriteReferences(entities.CodePoints(), text.data());
  return Ok(text);
}

// A method's answer to `input`, in the same form.
inline Decoded Call(Method method, const std::u16string& input) {
  const ConversionResult result = Tessarine::Convert(method, input);
  if (!result.Succeeded()) return Fails(result.error);
  return Ok(std::string(result.text->begin(), result.text->end()));
}

// The bytes as the ByteArray of a method call holds them: data, then closing zeros.
inline std::vector<std::uint8_t> Closed(std::vector<std::uint8_t> bytes) {
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// In the namespace of Decoded, where GoogleTest's printer finds it.
inline std::ostream& operator<<(std::ostream& os, const Decoded& d) {
  return os << "{error " << static_cast<int>(d.error) << ", \"" << d.text << "\"}";
}

}  // namespace tessarine::testing
