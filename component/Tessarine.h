// The class Tessarine: thirteen conversions from hex byte text in a legacy code page to
// numeric character references. Plain C++; the COM server wraps it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Errors.h"

namespace tessarine {

// The thirteen methods, in the order of the interface.
enum class Method : std::uint8_t {
  ToString936,
  ToString932,
  ToString949,
  ToString950,
  ToString1256,
  ToString1255,
  ToString1250,
  ToString1251,
  ToString1253,
  ToString1254,
  ToString1257,
  ToString1258,
  ToString874,
};

struct MethodInfo {
  Method method;
  std::string_view name;
  std::uint16_t codePage;
};

inline constexpr std::array<MethodInfo, 13> kMethods{{
    {Method::ToString936, "ToString936", 936},
    {Method::ToString932, "ToString932", 932},
    {Method::ToString949, "ToString949", 949},
    {Method::ToString950, "ToString950", 950},
    {Method::ToString1256, "ToString1256", 1256},
    {Method::ToString1255, "ToString1255", 1255},
    {Method::ToString1250, "ToString1250", 1250},
    {Method::ToString1251, "ToString1251", 1251},
    {Method::ToString1253, "ToString1253", 1253},
    {Method::ToString1254, "ToString1254", 1254},
    {Method::ToString1257, "ToString1257", 1257},
    {Method::ToString1258, "ToString1258", 1258},
    {Method::ToString874, "ToString874", 874},
}};

constexpr std::optional<Method> MethodForCodePage(int codePage) noexcept {
  for (const MethodInfo& info : kMethods) {
    if (info.codePage == codePage) return info.method;
  }
  return std::nullopt;
}

// Where a conversion puts its result: asked once, for exactly the length of the text,
// and only when the conversion has succeeded. Returns null when memory runs out.
class ResultAllocator {
 public:
  virtual char16_t* Allocate(std::size_t length) noexcept = 0;

 protected:
  ~ResultAllocator() = default;
};

// The outcome of one call: the text on success; on failure the error and no text.
struct ConversionResult {
  ErrorNumber error = ErrorNumber::None;
  std::optional<std::u16string> text;

  bool Succeeded() const noexcept { return error == ErrorNumber::None; }
  std::int32_t Hresult() const noexcept { return ToHresult(error); }
};

class Tessarine {
 public:
  // Runs one method on `InputText` (UTF-16; a null text is the empty view) and, on success,
  // writes the references into storage from `allocator`. On failure nothing is allocated.
  static ErrorNumber Convert(Method method, std::u16string_view InputText, ResultAllocator& allocator) noexcept;
  static ConversionResult Convert(Method method, std::u16string_view InputText);

  ConversionResult ToString936(std::u16string_view InputText) const { return Convert(Method::ToString936, InputText); }
  ConversionResult ToString932(std::u16string_view InputText) const { return Convert(Method::ToString932, InputText); }
  ConversionResult ToString949(std::u16string_view InputText) const { return Convert(Method::ToString949, InputText); }
  ConversionResult ToString950(std::u16string_view InputText) const { return Convert(Method::ToString950, InputText); }
  ConversionResult ToString1256(std::u16string_view InputText) const {
    return Convert(Method::ToString1256, InputText);
  }
  ConversionResult ToString1255(std::u16string_view InputText) const {
    return Convert(Method::ToString1255, InputText);
  }
  ConversionResult ToString1250(std::u16string_view InputText) const {
    return Convert(Method::ToString1250, InputText);
  }
  ConversionResult ToString1251(std::u16string_view InputText) const {
    return Convert(Method::ToString1251, InputText);
  }
  ConversionResult ToString1253(std::u16string_view InputText) const {
    return Convert(Method::ToString1253, InputText);
  }
  ConversionResult ToString1254(std::u16string_view InputText) const {
    return Convert(Method::ToString1254, InputText);
  }
  ConversionResult ToString1257(std::u16string_view InputText) const {
    return Convert(Method::ToString1257, InputText);
  }
  ConversionResult ToString1258(std::u16string_view InputText) const {
    return Convert(Method::ToString1258, InputText);
  }
  ConversionResult ToString874(std::u16string_view InputText) const { return Convert(Method::ToString874, InputText); }
};

}  // namespace tessarine
