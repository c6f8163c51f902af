/*
 * Holds what the whole DLL shares: counts of objects and locks, and one cached pair of type
 * descriptions. ModuleInUse is true while either count is nonzero. The first successful
 * GetTessarineTypeInfo loads the pair from the type library in the module's own file; later calls
 * reuse it until ReleaseTypeInfo drops it.
 */
#include "Module.h"

#include <new>

#include "ComIds.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tessarine::com {
namespace {

LONG g_objects = 0;
LONG g_locks = 0;

SRWLOCK g_typeInfoLock = SRWLOCK_INIT;
ITypeInfo* g_dispatchInfo = nullptr;   // TKIND_DISPATCH description of _Tessarine
ITypeInfo* g_interfaceInfo = nullptr;  // TKIND_INTERFACE description with the vtable

// Runs with g_typeInfoLock held by GetTessarineTypeInfo. The globals are set only after every step
// succeeded, so both are null or both are set, and a failed load is tried again on the next
// request.
HRESULT LoadTypeInfo() noexcept {
  std::wstring path;
  try {
    path = ModulePath();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (path.empty()) return LastErrorHresult();

  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  ITypeInfo* dispatchInfo = nullptr;
  hr = library->GetTypeInfoOfGuid(kIid, &dispatchInfo);
  library->Release();
  if (FAILED(hr)) return hr;

  // For a dual interface the library hands out the dispatch description; its
  // implemented type -1 is the interface itself.
  ITypeInfo* interfaceInfo = nullptr;
  HREFTYPE ref = 0;
  hr = dispatchInfo->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref);
  if (SUCCEEDED(hr)) hr = dispatchInfo->GetRefTypeInfo(ref, &interfaceInfo);
  if (FAILED(hr)) {
    dispatchInfo->Release();
    return hr;
  }
  g_dispatchInfo = dispatchInfo;
  g_interfaceInfo = interfaceInfo;
  return S_OK;
}

}  // namespace

// A module's handle is its load address, which is where the linker places __ImageBase.
HMODULE ThisModule() noexcept { return reinterpret_cast<HMODULE>(&__ImageBase); }

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetModuleFileNameW(ThisModule(), path.data(), size);
    if (length == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller length is complete. Sizes
    // double from 260; the eighth, 33280, is the last tried.
    if (length < size) {
      path.resize(length);
      return path;
    }
    // Truncated: try again with a larger buffer, up to the longest path Windows has.
    if (size >= 32768) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return {};
    }
    path.resize(size * 2);
  }
}

HRESULT LastErrorHresult() noexcept {
  const DWORD error = GetLastError();
  // Without the E_FAIL case, an error code of 0 would turn into S_OK and hide the failure.
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

void ObjectCreated() noexcept { InterlockedIncrement(&g_objects); }
void ObjectDestroyed() noexcept { InterlockedDecrement(&g_objects); }
void LockModule() noexcept { InterlockedIncrement(&g_locks); }
void UnlockModule() noexcept { InterlockedDecrement(&g_locks); }

bool ModuleInUse() noexcept {
  return InterlockedCompareExchange(&g_objects, 0, 0) != 0 || InterlockedCompareExchange(&g_locks, 0, 0) != 0;
}

HRESULT GetTessarineTypeInfo(bool dispatch, ITypeInfo** typeInfo) noexcept {
  *typeInfo = nullptr;
  AcquireSRWLockExclusive(&g_typeInfoLock);
  HRESULT hr = S_OK;
  if (g_dispatchInfo == nullptr) hr = LoadTypeInfo();
  // AddRef happens under the lock, so ReleaseTypeInfo cannot drop the cached reference between
  // reading the pointer and counting the caller's.
  if (SUCCEEDED(hr)) {
    *typeInfo = dispatch ? g_dispatchInfo : g_interfaceInfo;
    (*typeInfo)->AddRef();
  }
  ReleaseSRWLockExclusive(&g_typeInfoLock);
  return hr;
}

void ReleaseTypeInfo() noexcept {
  AcquireSRWLockExclusive(&g_typeInfoLock);
  if (g_dispatchInfo != nullptr) {
    g_interfaceInfo->Release();
    g_dispatchInfo->Release();
    g_dispatchInfo = nullptr;
    g_interfaceInfo = nullptr;
  }
  ReleaseSRWLockExclusive(&g_typeInfoLock);
}

}  // namespace tessarine::com
