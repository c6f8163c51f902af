#include "component/Tessarine.h"

#include <cstring>
#include <new>

#include "big5/ChineseBig5.h"
#include "common/ByteArray.h"
#include "common/CodePointRun.h"
#include "common/ParsedDecoders.h"
#include "common/ReferenceCells.h"
#include "gbk/Chinese.h"
#include "hangul/Korean.h"
#include "parse/GeneralFuncs.h"
#include "shiftjis/Japanese.h"
#include "singlebyte/SingleByteModules.h"
#include "singlebyte/SingleByteReferences.h"
#include "singlebyte/SingleByteWide.h"

namespace tessarine {
namespace {

using DecodeParsedFn = ErrorNumber (*)(const std::uint8_t*, std::size_t, CodePointRun&) noexcept;

// The module behind a method. A double-byte module decodes the parser's bytes into code
// points; a single-byte module gives each byte's finished reference, and its constants the
// error at the stop. Both follow the rules of the module's BytesToEntities.
struct Module {
  DecodeParsedFn decode;
  const SingleByteReferences* references;
  const SingleByteConstants* constants;
};

constexpr Module DoubleByte(DecodeParsedFn decode) noexcept { return {decode, nullptr, nullptr}; }
constexpr Module SingleByte(const SingleByteReferences& references, const SingleByteConstants& constants) noexcept {
  return {nullptr, &references, &constants};
}

// In the order of Method.
constexpr std::array<Module, kMethods.size()> kModules{
    DoubleByte(&Chinese::DecodeParsed),
    DoubleByte(&Japanese::DecodeParsed),
    DoubleByte(&Korean::DecodeParsed),
    DoubleByte(&ChineseBig5::DecodeParsed),
    SingleByte(Arabic::References, Arabic::Constants),
    SingleByte(Hebrew::References, Hebrew::Constants),
    SingleByte(EastEurope::References, EastEurope::Constants),
    SingleByte(Cyrillic::References, Cyrillic::Constants),
    SingleByte(Greek::References, Greek::Constants),
    SingleByte(Turkish::References, Turkish::Constants),
    SingleByte(Baltic::References, Baltic::Constants),
    SingleByte(Vietnam::References, Vietnam::Constants),
    SingleByte(Thai::References, Thai::Constants),
};

// Converts `size` parsed bytes (closed by zeros) with `module`: works out the text's length,
// asks `allocate` for that many characters and writes them there. `codePoints` has room for
// one code point per byte.
template <class Allocate>
ErrorNumber ConvertBytes(const Module& module, const std::uint8_t* bytes, std::size_t size, std::uint16_t* codePoints,
                         Allocate&& allocate) noexcept {
  if (module.references != nullptr) {
#if defined(TESSARINE_SINGLE_BYTE_WIDE)
    const bool wide = kHasSingleByteWide;
    std::uint8_t groupLengths[kSingleByteGroups];
    const SingleByteRun run = wide ? SingleByteMeasureWide(bytes, size, *module.references, groupLengths)
                                   : SingleByteMeasure(bytes, size, *module.references);
#else
    const SingleByteRun run = SingleByteMeasure(bytes, size, *module.references);
#endif
    if (const ErrorNumber error = SingleByteStopError(bytes[run.count], *module.constants);
        error != ErrorNumber::None) {
      return error;
    }
    char16_t* out = allocate(run.textLength);
    if (out == nullptr) return ErrorNumber::OutOfMemory;
#if defined(TESSARINE_SINGLE_BYTE_WIDE)
    if (wide) {
      SingleByteWriteWide(bytes, run.count, *module.references, groupLengths, out);
      return ErrorNumber::None;
    }
#endif
    SingleByteWrite(bytes, run.count, *module.references, out);
    return ErrorNumber::None;
  }
  CodePointRun run(codePoints);
  if (const ErrorNumber error = module.decode(bytes, size, run); error != ErrorNumber::None) return error;
  char16_t* out = allocate(run.TextLength());
  if (out == nullptr) return ErrorNumber::OutOfMemory;
  WriteReferencesExact(run.CodePoints(), out);
  return ErrorNumber::None;
}

// The longest text a short InputText gives: one reference per byte, before the closing zeros.
constexpr std::size_t kMaxShortText = GeneralFuncs::kMaxShortByteArraySize * 8;

// The commonest small call, one character on a single-byte page: three to six characters
// make one byte, then the closing zeros, so the text is the byte's reference, or the call
// stops at the byte. False, with nothing done, for any other call.
inline bool ConvertOneByte(Method method, std::u16string_view InputText, char16_t* text, std::size_t& length,
                           ErrorNumber& error) noexcept {
  const Module& module = kModules[static_cast<std::size_t>(method)];
  if (module.references == nullptr || InputText.size() - 3 > 3) return false;
  const std::uint8_t byte = GeneralFuncs::OneGroupByte(InputText);
  const std::uint16_t byteLength = module.references->lengths[byte];
  if (byteLength == kSingleByteStop) {
    length = 0;
    error = SingleByteStopError(byte, *module.constants);
    return true;
  }
  std::memcpy(text, module.references->cells[byte].data(), sizeof(module.references->cells[byte]));
  length = byteLength;
  error = ErrorNumber::None;
  return true;
}

// A short InputText's conversion, with its bytes and its text on the stack: `text` gets the
// references and `length` their length.
ErrorNumber ConvertShort(Method method, std::u16string_view InputText, char16_t* text, std::size_t& length) noexcept {
  const Module& module = kModules[static_cast<std::size_t>(method)];
  std::uint8_t bytes[GeneralFuncs::kMaxShortByteArraySize];
  const std::size_t size = GeneralFuncs::ShortTextToBytes(InputText, bytes);
  std::uint16_t codePoints[GeneralFuncs::kMaxShortByteArraySize];
  return ConvertBytes(module, bytes, size, codePoints, [text, &length](std::size_t textLength) noexcept {
    length = textLength;
    return text;
  });
}

// Characters a std::u16string holds without allocating in libstdc++ and MSVC's library (a
// library whose small buffer is smaller gives the same result, with an allocation).
constexpr std::size_t kSmallString = 7;
static_assert(kSmallString <= kMaxShortText);

class StringAllocator final : public ResultAllocator {
 public:
  explicit StringAllocator(std::optional<std::u16string>& text) : text_(text) {}
  char16_t* Allocate(std::size_t length) noexcept override {
    try {
      text_.emplace(length, u'\0');
      return text_->data();
    } catch (const std::bad_alloc&) {
      text_.reset();
      return nullptr;
    }
  }

 private:
  std::optional<std::u16string>& text_;
};

}  // namespace

ErrorNumber Tessarine::Convert(Method method, std::u16string_view InputText, ResultAllocator& allocator) noexcept {
  if (InputText.size() <= GeneralFuncs::kMaxShortInputLength) {
    char16_t text[kMaxShortText];
    std::size_t length = 0;
    ErrorNumber error = ErrorNumber::None;
    if (!ConvertOneByte(method, InputText, text, length, error)) error = ConvertShort(method, InputText, text, length);
    if (error != ErrorNumber::None) return error;
    char16_t* out = allocator.Allocate(length);
    if (out == nullptr) return ErrorNumber::OutOfMemory;
    if (length > 8) {
      std::memcpy(out, text, length * sizeof(char16_t));
    } else if (length != 0) {
      // One reference, four to eight characters: two copies of four that overlap.
      std::memcpy(out, text, 4 * sizeof(char16_t));
      std::memcpy(out + length - 4, text + length - 4, 4 * sizeof(char16_t));
    }
    return ErrorNumber::None;
  }
  // The tables are constant data, so there is nothing to load before parsing.
  ByteArray bytes;
  if (const ErrorNumber error = GeneralFuncs::HexTextToBytes(InputText, bytes); error != ErrorNumber::None) {
    return error;
  }
  // At most one code point per byte, on the stack: no allocation before the result's.
  std::uint16_t codePoints[ByteArray::kCapacity];
  return ConvertBytes(kModules[static_cast<std::size_t>(method)], bytes.Data(), bytes.Size(), codePoints,
                      [&allocator](std::size_t length) noexcept { return allocator.Allocate(length); });
}

ConversionResult Tessarine::Convert(Method method, std::u16string_view InputText) {
  ConversionResult result;
  if (InputText.size() <= GeneralFuncs::kMaxShortInputLength) {
    // The text fits on the stack; the string is made from it at once. A text that fits
    // the string's own small buffer is copied at the buffer's full, constant size (a few
    // stores, where a copy of variable length calls memcpy) and then cut to its length.
    char16_t text[kMaxShortText];
    std::memset(text, 0, kSmallString * sizeof(char16_t));
    std::size_t length = 0;
    if (!ConvertOneByte(method, InputText, text, length, result.error)) {
      result.error = ConvertShort(method, InputText, text, length);
    }
    if (result.error == ErrorNumber::None) {
      try {
        if (length <= kSmallString) {
          result.text.emplace(text, kSmallString);
          result.text->resize(length);
        } else {
          result.text.emplace(text, length);
        }
      } catch (const std::bad_alloc&) {
        result.error = ErrorNumber::OutOfMemory;
      }
    }
    return result;
  }
  StringAllocator allocator(result.text);
  result.error = Convert(method, InputText, allocator);
  if (result.error != ErrorNumber::None) result.text.reset();
  return result;
}

}  // namespace tessarine
