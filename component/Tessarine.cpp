#include "component/Tessarine.h"

#include <new>

#include "big5/ChineseBig5.h"
#include "common/ByteArray.h"
#include "common/EntityBuffer.h"
#include "common/ReferenceWriter.h"
#include "gbk/Chinese.h"
#include "hangul/Korean.h"
#include "parse/GeneralFuncs.h"
#include "shiftjis/Japanese.h"
#include "singlebyte/SingleByteModules.h"

namespace tessarine {
namespace {

using BytesToEntitiesFn = ErrorNumber (*)(ByteArrayView, EntityBuffer&) noexcept;

// The module behind each method, in the order of Method.
constexpr std::array<BytesToEntitiesFn, kMethods.size()> kModules{
    &Chinese::BytesToEntities, &Japanese::BytesToEntities, &Korean::BytesToEntities,     &ChineseBig5::BytesToEntities,
    &Arabic::BytesToEntities,  &Hebrew::BytesToEntities,   &EastEurope::BytesToEntities, &Cyrillic::BytesToEntities,
    &Greek::BytesToEntities,   &Turkish::BytesToEntities,  &Baltic::BytesToEntities,     &Vietnam::BytesToEntities,
    &Thai::BytesToEntities,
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
  // A ByteArray from the parser holds at most ByteArray::kCapacity bytes, which fit the
  // buffer's inline storage: no allocation here.
  EntityBuffer entities(bytes.Size());
  const BytesToEntitiesFn bytesToEntities = kModules[static_cast<std::size_t>(method)];
  if (const ErrorNumber error = bytesToEntities(bytes.View(), entities); error != ErrorNumber::None) {
    return error;
  }
  char16_t* out = allocator.Allocate(entities.TextLength());
  if (out == nullptr) return ErrorNumber::OutOfMemory;
  WriteReferences(entities.CodePoints(), out);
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
