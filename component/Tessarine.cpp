#include "component/Tessarine.h"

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

namespace tessarine {
namespace {

using DecodeParsedFn = ErrorNumber (*)(const ByteArray&, CodePointRun&) noexcept;

// The module behind each method, in the order of Method: its decoder for the parser's
// ByteArray, the same rules as its BytesToEntities.
constexpr std::array<DecodeParsedFn, kMethods.size()> kModules{
    &Chinese::DecodeParsed, &Japanese::DecodeParsed, &Korean::DecodeParsed,     &ChineseBig5::DecodeParsed,
    &Arabic::DecodeParsed,  &Hebrew::DecodeParsed,   &EastEurope::DecodeParsed, &Cyrillic::DecodeParsed,
    &Greek::DecodeParsed,   &Turkish::DecodeParsed,  &Baltic::DecodeParsed,     &Vietnam::DecodeParsed,
    &Thai::DecodeParsed,
};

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
  // The tables are constant data, so there is nothing to load before parsing.
  ByteArray bytes;
  if (const ErrorNumber error = GeneralFuncs::HexTextToBytes(InputText, bytes); error != ErrorNumber::None) {
    return error;
  }
  // At most one code point per byte, on the stack: no allocation before the result's.
  std::uint16_t codePoints[ByteArray::kCapacity];
  CodePointRun run(codePoints);
  const DecodeParsedFn decode = kModules[static_cast<std::size_t>(method)];
  if (const ErrorNumber error = decode(bytes, run); error != ErrorNumber::None) return error;
  char16_t* out = allocator.Allocate(run.TextLength());
  if (out == nullptr) return ErrorNumber::OutOfMemory;
  WriteReferencesExact(run.CodePoints(), out);
  return ErrorNumber::None;
}

ConversionResult Tessarine::Convert(Method method, std::u16string_view InputText) {
  ConversionResult result;
  StringAllocator allocator(result.text);
  result.error = Convert(method, InputText, allocator);
  if (result.error != ErrorNumber::None) result.text.reset();
  return result;
}

}  // namespace tessarine
