// The component's identifiers as GUIDs, taken from the text in TessarineGuids.h.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

#include "TessarineGuids.h"

namespace tessarine::com {

namespace detail {

constexpr unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  throw "not a hexadecimal digit";  // only ever evaluated at compile time
}

constexpr unsigned long HexField(const char* text, std::size_t begin, std::size_t digits) {
  unsigned long value = 0;
  for (std::size_t i = 0; i < digits; ++i) value = value * 16 + HexValue(text[begin + i]);
  return value;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" as a GUID.
template <std::size_t N>
constexpr GUID ParseGuid(const char (&text)[N]) {
  static_assert(N == 37, "a GUID is 36 characters");
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') throw "not a GUID";
  GUID guid{};
  guid.Data1 = HexField(text, 0, 8);
  guid.Data2 = static_cast<unsigned short>(HexField(text, 9, 4));
  guid.Data3 = static_cast<unsigned short>(HexField(text, 14, 4));
  constexpr std::array<std::size_t, 8> kBytes{19, 21, 24, 26, 28, 30, 32, 34};
  for (std::size_t i = 0; i < kBytes.size(); ++i) {
    guid.Data4[i] = static_cast<unsigned char>(HexField(text, kBytes[i], 2));
  }
  return guid;
}

}  // namespace detail

#define TESSARINE_GUID_TEXT_(x) #x
#define TESSARINE_GUID_TEXT(x) TESSARINE_GUID_TEXT_(x)
#define TESSARINE_GUID(x) ::tessarine::com::detail::ParseGuid(TESSARINE_GUID_TEXT(x))

inline constexpr GUID kLibId = TESSARINE_GUID(TESSARINE_LIBID);
inline constexpr GUID kClsid = TESSARINE_GUID(TESSARINE_CLSID);
inline constexpr GUID kIid = TESSARINE_GUID(TESSARINE_IID);

// The class's five interface identifiers, in the order of registration and of the
// _IID_TESSARINE resource: the four earlier versions, then _Tessarine.
inline constexpr std::array<GUID, 5> kInterfaceIds{
    TESSARINE_GUID(TESSARINE_IID_V0),
    TESSARINE_GUID(TESSARINE_IID_V1),
    TESSARINE_GUID(TESSARINE_IID_V2),
    TESSARINE_GUID(TESSARINE_IID_V3),
    kIid,
};

inline constexpr wchar_t kProgId[] = L"TessarineDll.Tessarine";
inline constexpr WORD kLibMajor = 2;
inline constexpr WORD kLibMinor = 4;

// The standard OLE Automation marshaller, {00020424-0000-0000-C000-000000000046}.
inline constexpr GUID kAutomationMarshaller = detail::ParseGuid("00020424-0000-0000-C000-000000000046");

}  // namespace tessarine::com
