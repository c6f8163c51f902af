/*
 * Calls the fast decoders, the parser and the complete conversion, and turns their answers into
 * the model's DecodedText and ParsedBytes so that the two sides can be compared directly. Decoding
 * goes through one helper, which collects code points in an EntityBuffer and then writes them out
 * as references. The Show overloads turn runs, texts and answers into short strings for failure
 * messages.
 */
#include "model/FastSide.h"

#include <array>
#include <cstdio>

#include "big5/ChineseBig5.h"
#include "common/EntityBuffer.h"
#include "common/ReferenceWriter.h"
#include "gbk/Chinese.h"
#include "hangul/DbcsBytesToEntities.h"
#include "hangul/Korean.h"
#include "parse/GeneralFuncs.h"
#include "shiftjis/Japanese.h"
#include "singlebyte/SingleByteModules.h"

namespace tessarine::model {
namespace {

using BytesToEntitiesFn = ErrorNumber (*)(ByteArrayView, EntityBuffer&) noexcept;

// In the order of Method.
constexpr std::array<BytesToEntitiesFn, kMethods.size()> kFastModules{
    &Chinese::BytesToEntities, &Japanese::BytesToEntities, &Korean::BytesToEntities,     &ChineseBig5::BytesToEntities,
    &Arabic::BytesToEntities,  &Hebrew::BytesToEntities,   &EastEurope::BytesToEntities, &Cyrillic::BytesToEntities,
    &Greek::BytesToEntities,   &Turkish::BytesToEntities,  &Baltic::BytesToEntities,     &Vietnam::BytesToEntities,
    &Thai::BytesToEntities,
};

// Works for any callable that takes the bytes and a buffer, which covers both the table's function
// pointers and the lambda in FastDbcsDecode.
template <class Decoder>
DecodedText Written(ByteArrayView bytes, Decoder decoder) {
  EntityBuffer entities(bytes.size());
  const ErrorNumber error = decoder(bytes, entities);
  // Returning before the references are written drops any code points gathered ahead of the
  // failure, as the model does.
  if (error != ErrorNumber::None) return {error, {}};
  // The writer fills this storage directly, so it is sized first and then cut to the end pointer
  // the writer returns; unused units would otherwise remain as zeros.
  std::u16string text(entities.TextLength(), u'\0');
  char16_t* end = WriteReferences(entities.CodePoints(), text.data());
  text.resize(static_cast<std::size_t>(end - text.data()));
  return {ErrorNumber::None, std::move(text)};
}

// The limit on bytes or units printed; the total printed in front is the full size.
constexpr std::size_t kShown = 96;

}  // namespace

DecodedText FastDecode(Method method, ByteArrayView bytes) {
  // The cast value is the index, so the module table must keep the order of Method.
  return Written(bytes, kFastModules[static_cast<std::size_t>(method)]);
}

DecodedText FastDbcsDecode(ByteArrayView bytes, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint) {
  // Capturing the table by reference is enough, as the lambda runs before this function returns.
  return Written(bytes, [&](ByteArrayView b, EntityBuffer& entities) {
    return DbcsBytesToEntities(b, table, byteFFCodePoint, entities);
  });
}

ParsedBytes FastParse(std::u16string_view InputText) {
  ByteArray bytes;
  const ErrorNumber error = GeneralFuncs::HexTextToBytes(InputText, bytes);
  if (error != ErrorNumber::None) return {error, {}};
  // The inner braces hold a begin and an end pointer, from which the vector copies the bytes
  // before the local array goes away.
  return {ErrorNumber::None, {bytes.Data(), bytes.Data() + bytes.Size()}};
}

DecodedText FastConvert(Method method, std::u16string_view InputText) {
  ConversionResult result = Tessarine::Convert(method, InputText);
  // An absent text becomes an empty one, the form the model gives a failure.
  return {result.error, result.text.value_or(std::u16string())};
}

std::string Show(ByteArrayView bytes) {
  std::string shown = std::to_string(bytes.size()) + " bytes [";
  // Two digits and the terminator need three places.
  char hex[4];
  for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i) {
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    if (i != 0) shown += ' ';
    shown += hex;
  }
  return shown + (bytes.size() > kShown ? " ...]" : "]");
}

std::string Show(std::u16string_view text) {
  std::string shown = std::to_string(text.size()) + " units \"";
  char escaped[8];
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    if (text[i] >= 0x20 && text[i] < 0x7F) {
      shown += static_cast<char>(text[i]);
    } else {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(text[i]));
      shown += escaped;
    }
  }
  return shown + (text.size() > kShown ? "...\"" : "\"");
}

std::string Show(const DecodedText& decoded) {
  return "{error " + std::to_string(static_cast<int>(decoded.error)) + ", " + Show(decoded.text) + "}";
}

std::string Show(const ParsedBytes& parsed) {
  return "{error " + std::to_string(static_cast<int>(parsed.error)) + ", " +
         Show(ByteArrayView(parsed.bytes.data(), parsed.bytes.size())) + "}";
}

std::string MethodName(Method method) { return std::string(kMethods[static_cast<std::size_t>(method)].name); }

}  // namespace tessarine::model
