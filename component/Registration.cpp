// DllRegisterServer and DllUnregisterServer. Every key name is built from the component's
// own constants; the only value from outside is the DLL's own path.
#include <windows.h>

#include <array>
#include <new>
#include <string>

#include "ComIds.h"
#include "Module.h"

namespace tessarine::com {
namespace {

constexpr wchar_t kInterfaceName[] = L"_Tessarine";
constexpr wchar_t kLibVersion[] = L"2.4";
constexpr wchar_t kThreadingModel[] = L"Apartment";

std::wstring Text(const GUID& guid) {
  std::array<wchar_t, 39> text{};
  StringFromGUID2(guid, text.data(), static_cast<int>(text.size()));
  return text.data();
}

HRESULT FromStatus(LSTATUS status) noexcept {
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned long>(status));
}

// Creates HKCR\`key` as needed and sets its value `name` (null: the default value).
HRESULT SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                   nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return FromStatus(status);
  status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return FromStatus(status);
}

// Removes HKCR\`key` with everything below it; a key that is not there is no error.
HRESULT DeleteTree(const std::wstring& key) {
  const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  return status == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(status);
}

HRESULT RegisterTypeLibrary(const std::wstring& path) {
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  std::wstring fullPath = path;
  std::wstring helpDirectory;
  hr = RegisterTypeLib(library, fullPath.data(), helpDirectory.data());
  library->Release();
  return hr;
}

HRESULT RegisterAll(const std::wstring& path) {
  HRESULT hr = RegisterTypeLibrary(path);
  if (FAILED(hr)) return hr;

  const std::wstring clsidKey = L"CLSID\\" + Text(kClsid);
  const std::wstring clsid = Text(kClsid);
  if (FAILED(hr = SetValue(clsidKey + L"\\InprocServer32", nullptr, path))) return hr;
  if (FAILED(hr = SetValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", kThreadingModel))) return hr;
  if (FAILED(hr = SetValue(clsidKey + L"\\ProgID", nullptr, kProgId))) return hr;
  if (FAILED(hr = SetValue(std::wstring(kProgId) + L"\\Clsid", nullptr, clsid))) return hr;

  const std::wstring marshaller = Text(kAutomationMarshaller);
  const std::wstring libId = Text(kLibId);
  for (const GUID& iid : kInterfaceIds) {
    const std::wstring key = L"Interface\\" + Text(iid);
    if (FAILED(hr = SetValue(key, nullptr, kInterfaceName))) return hr;
    if (FAILED(hr = SetValue(key + L"\\ProxyStubClsid", nullptr, marshaller))) return hr;
    if (FAILED(hr = SetValue(key + L"\\ProxyStubClsid32", nullptr, marshaller))) return hr;
    if (FAILED(hr = SetValue(key + L"\\TypeLib", nullptr, libId))) return hr;
    if (FAILED(hr = SetValue(key + L"\\TypeLib", L"Version", kLibVersion))) return hr;
  }
  return S_OK;
}

HRESULT UnregisterAll() {
  // UnRegisterTypeLib also removes the interface keys of the library's interfaces. It
  // fails when the library is not registered, which is no error here: the keys below
  // are removed directly all the same.
  UnRegisterTypeLib(kLibId, kLibMajor, kLibMinor, 0, SYS_WIN32);

  HRESULT result = S_OK;
  const auto remove = [&result](const std::wstring& key) {
    const HRESULT hr = DeleteTree(key);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  };
  const std::wstring libKey = L"TypeLib\\" + Text(kLibId);
  remove(libKey + L"\\" + kLibVersion);
  // The library's key goes only when no other version is registered below it.
  RegDeleteKeyW(HKEY_CLASSES_ROOT, libKey.c_str());
  for (const GUID& iid : kInterfaceIds) remove(L"Interface\\" + Text(iid));
  remove(L"CLSID\\" + Text(kClsid));
  remove(kProgId);
  return result;
}

}  // namespace
}  // namespace tessarine::com

STDAPI DllRegisterServer() {
  try {
    const std::wstring path = tessarine::com::ModulePath();
    if (path.empty()) return tessarine::com::LastErrorHresult();
    const HRESULT hr = tessarine::com::RegisterAll(path);
    // Leave nothing half-written behind.
    if (FAILED(hr)) tessarine::com::UnregisterAll();
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return tessarine::com::UnregisterAll();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
