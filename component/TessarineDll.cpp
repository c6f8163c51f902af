// The DLL's class factory and the exports DllGetClassObject and DllCanUnloadNow.
#include <windows.h>

#include "ComIds.h"
#include "Module.h"
#include "TessarineObject.h"

namespace tessarine::com {
namespace {

// One factory for the process. Its references do not keep the DLL loaded; LockServer does.
class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // A new object for every request; the object cannot be aggregated.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return CreateTessarine(riid, object);
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      LockModule();
    } else {
      UnlockModule();
    }
    return S_OK;
  }
};

ClassFactory g_factory;

}  // namespace
}  // namespace tessarine::com

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, tessarine::com::kClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return tessarine::com::g_factory.QueryInterface(riid, object);
}

STDAPI DllCanUnloadNow() {
  if (tessarine::com::ModuleInUse()) return S_FALSE;
  tessarine::com::ReleaseTypeInfo();
  return S_OK;
}
