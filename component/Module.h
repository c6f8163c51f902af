// What the DLL keeps for the whole process: the counts behind DllCanUnloadNow, its own
// file name and the type information of _Tessarine that IDispatch works from.
#pragma once

#include <windows.h>

#include <string>

namespace tessarine::com {

HMODULE ThisModule() noexcept;

// The DLL's full path; empty when it cannot be had.
std::wstring ModulePath();

// The calling thread's last error as an HRESULT; never a success code.
HRESULT LastErrorHresult() noexcept;

// Live objects and factory locks: the DLL may be unloaded when both are 0.
void ObjectCreated() noexcept;
void ObjectDestroyed() noexcept;
void LockModule() noexcept;
void UnlockModule() noexcept;
bool ModuleInUse() noexcept;

// The type information of _Tessarine from the DLL's own TYPELIB resource, loaded on first
// use. `dispatch` selects the dispatch description (what IDispatch::GetTypeInfo hands
// out), otherwise the interface with its virtual function table (what Invoke and
// GetIDsOfNames work from). On success the caller owns one reference.
HRESULT GetTessarineTypeInfo(bool dispatch, ITypeInfo** typeInfo) noexcept;

// Drops the loaded type information; called once the DLL is no longer in use.
void ReleaseTypeInfo() noexcept;

}  // namespace tessarine::com
