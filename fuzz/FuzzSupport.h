// What the fuzz targets share: turning fuzz data into an InputText or a ByteArray, and
// stopping with both answers on stderr when the fast code and the model disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/FastSide.h"
#include "model/ReferenceModel.h"

namespace tessarine::fuzz {

// The first byte of the data picks how the rest is read (its value modulo 64: 0..23,
// 24..43, 44..61, 62, 63). The two forms about the limits make long inputs, which are slow
// to check, so they are kept rare.
enum class Form : std::uint8_t {
  Text,         // UTF-16 code units, two bytes each, low byte first
  HexOfBytes,   // bytes, each written as the group "0x" and two hexadecimal digits
  Bytes,        // a ByteArray, handed to the decoder itself
  NearLimit,    // 8180..8195 groups "0x41", then the rest as Text: lengths about the limit
  BytesAtLimit  // 32760..32775 bytes 0x41, then the rest as Bytes: positions about 32767
};

inline Form FormOf(std::uint8_t first) {
  const int choice = first % 64;
  if (choice < 24) return Form::Text;
  if (choice < 44) return Form::HexOfBytes;
  if (choice < 62) return Form::Bytes;
  return choice == 62 ? Form::NearLimit : Form::BytesAtLimit;
}

struct FuzzInput {
  Form form;
  std::u16string text;              // the InputText, for the three text forms
  std::vector<std::uint8_t> bytes;  // the ByteArray, for the two byte forms
  bool IsText() const { return form != Form::Bytes && form != Form::BytesAtLimit; }
};

inline FuzzInput ReadFuzzInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input{Form::Text, {}, {}};
  if (size == 0) return input;
  input.form = FormOf(data[0]);
  const std::uint8_t* rest = data + 1;
  std::size_t restSize = size - 1;
  std::size_t padding = 0;
  if (input.form == Form::NearLimit || input.form == Form::BytesAtLimit) {
    if (restSize > 0) {
      padding = rest[0] % 16;
      ++rest;
      --restSize;
    }
  }
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  switch (input.form) {
    case Form::NearLimit:
      for (std::size_t i = 0; i < 8180 + padding; ++i) input.text += u"0x41";
      [[fallthrough]];
    case Form::Text:
      for (std::size_t i = 0; i + 1 < restSize; i += 2) {
        input.text += static_cast<char16_t>(rest[i] | (rest[i + 1] << 8));
      }
      break;
    case Form::HexOfBytes:
      for (std::size_t i = 0; i < restSize; ++i) {
        input.text += u"0x";
        input.text += kDigits[rest[i] >> 4];
        input.text += kDigits[rest[i] & 15];
      }
      break;
    case Form::BytesAtLimit:
      input.bytes.assign(32760 + padding, 0x41);
      [[fallthrough]];
    case Form::Bytes:
      input.bytes.insert(input.bytes.end(), rest, rest + restSize);
      break;
  }
  return input;
}

template <class Answer>
void RequireSame(const char* what, const std::string& input, const Answer& fast, const Answer& model) {
  if (fast == model) return;
  std::fprintf(stderr, "MISMATCH in %s\n  input: %s\n  fast:  %s\n  model: %s\n", what, input.c_str(),
               model::Show(fast).c_str(), model::Show(model).c_str());
  std::abort();
}

}  // namespace tessarine::fuzz
