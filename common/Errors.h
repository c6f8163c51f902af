// Error numbers of a failed conversion and the HRESULTs they become.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessarine {

// The numbers a failed call reports. A call that succeeds reports None.
enum class ErrorNumber : std::uint8_t {
  None = 0,
  Overflow = 6,             // a 16-bit length or position left its range
  OutOfMemory = 7,          // the result could not be allocated
  SubscriptOutOfRange = 9,  // a byte or byte pair lies outside its table
};

// FACILITY_CONTROL with severity error: 0x800A0000 plus the error number.
constexpr std::int32_t kControlFailureBase = static_cast<std::int32_t>(0x800A0000u);

constexpr std::int32_t ToHresult(ErrorNumber error) noexcept {
  return error == ErrorNumber::None ? 0 : kControlFailureBase + static_cast<std::int32_t>(error);
}

constexpr std::string_view Description(ErrorNumber error) noexcept {
  switch (error) {
    case ErrorNumber::None:
      return "";
    case ErrorNumber::Overflow:
      return "Overflow";
    case ErrorNumber::OutOfMemory:
      return "Out of memory";
    case ErrorNumber::SubscriptOutOfRange:
      return "Subscript out of range";
  }
  return "";
}

}  // namespace tessarine
