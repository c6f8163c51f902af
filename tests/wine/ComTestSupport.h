// Checks and helpers shared by the parts of the COM test client.
//
// Every check prints one line, "PASS name" or "FAIL name: detail", which
// run_wine_tests.sh counts; the client ends with the line "com_client: done".
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "ComIds.h"
#include "TessarineDll_h.h"

namespace comtest {

struct Tally {
  int passed = 0;
  int failed = 0;
};
inline Tally g_tally;

inline bool Check(bool ok, const std::string& name, const std::string& detail = {}) {
  if (ok) {
    ++g_tally.passed;
    std::printf("PASS %s\n", name.c_str());
  } else {
    ++g_tally.failed;
    std::printf("FAIL %s: %s\n", name.c_str(), detail.empty() ? "check failed" : detail.c_str());
  }
  std::fflush(stdout);
  return ok;
}

inline std::string Hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", value);
  return text;
}
inline std::string Hr(HRESULT hr) { return Hex(static_cast<unsigned long>(hr)); }

// Printable form of UTF-16 text: ASCII as it is, anything else as \uXXXX.
inline std::string Show(std::wstring_view text, std::size_t limit = 120) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const wchar_t c = text[i];
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    }
  }
  if (text.size() > limit) out += "...(" + std::to_string(text.size()) + " characters)";
  return out;
}

inline std::wstring Wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

inline std::wstring FromBstr(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

inline std::string GuidText(const GUID& guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return Show(text);
}

// An owned BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::wstring_view text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(text_); }
  BSTR get() const { return text_; }
  BSTR* out() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  std::wstring str() const { return FromBstr(text_); }

 private:
  BSTR text_ = nullptr;
};

// An owned interface pointer.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(const Ptr&) = delete;
  Ptr& operator=(const Ptr&) = delete;
  ~Ptr() { reset(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** out() {
    reset();
    return &p_;
  }
  void** outv() { return reinterpret_cast<void**>(out()); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

// The thirteen methods in the order of the interface, with their dispatch identifiers.
struct MethodEntry {
  const char* name;
  DISPID dispid;
};
inline constexpr MethodEntry kMethodTable[13] = {
    {"ToString936", 0x60030000},  {"ToString932", 0x60030001},  {"ToString949", 0x60030002},
    {"ToString950", 0x60030003},  {"ToString1256", 0x60030004}, {"ToString1255", 0x60030005},
    {"ToString1250", 0x60030006}, {"ToString1251", 0x60030007}, {"ToString1253", 0x60030008},
    {"ToString1254", 0x60030009}, {"ToString1257", 0x6003000A}, {"ToString1258", 0x6003000B},
    {"ToString874", 0x6003000C},
};

inline int MethodIndex(std::string_view name) {
  for (int i = 0; i < 13; ++i) {
    if (name == kMethodTable[i].name) return i;
  }
  return -1;
}

// Calls method `index` (0..12) through the object's virtual function table the way a
// client without the header would: entry 7 + index, with the COM calling convention.
inline HRESULT CallSlot(_Tessarine* object, int index, BSTR* input, BSTR* result) {
  using Slot = HRESULT(STDMETHODCALLTYPE*)(void*, BSTR*, BSTR*);
  void** vtable = *reinterpret_cast<void***>(object);
  return reinterpret_cast<Slot>(vtable[7 + index])(object, input, result);
}

// Environment of one test run.
struct Context {
  std::wstring dllPath;
  HMODULE dll = nullptr;
  HRESULT(STDAPICALLTYPE* getClassObject)(REFCLSID, REFIID, void**) = nullptr;
  HRESULT(STDAPICALLTYPE* canUnloadNow)() = nullptr;
};

// Makes an object through the DLL's own factory (no registration needed).
HRESULT CreateDirect(const Context& context, _Tessarine** object);

// What one call of method `index` gives: the HRESULT and the result text.
struct Outcome {
  HRESULT hr = E_FAIL;
  bool resultNull = false;      // the result pointer came back null
  bool overwritten = false;     // the result pointer no longer holds what it held on entry
  bool inputUnchanged = false;  // InputText is the same string with the same text
  std::wstring text;
};
Outcome Call(_Tessarine* object, int index, std::wstring_view input);

// The groups of checks, one file each besides com_client.cpp.
void TypeLibraryTests(const Context& context);
void ResourceTests(const Context& context);
void ReliabilityTests(const Context& context);

}  // namespace comtest
