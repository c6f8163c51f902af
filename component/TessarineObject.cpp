#include "TessarineObject.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <new>
#include <string_view>

#include "ComIds.h"
#include "Module.h"
#include "TessarineDll_h.h"
#include "common/Errors.h"
#include "component/Tessarine.h"

namespace tessarine::com {
namespace {

// Puts the result of a conversion straight into a new BSTR, the only allocation of a call.
class BstrAllocator final : public ResultAllocator {
 public:
  BstrAllocator() = default;
  BstrAllocator(const BstrAllocator&) = delete;
  BstrAllocator& operator=(const BstrAllocator&) = delete;
  ~BstrAllocator() { SysFreeString(text_); }

  char16_t* Allocate(std::size_t length) noexcept override {
    SysFreeString(text_);
    text_ = length <= UINT_MAX / sizeof(OLECHAR) - 1 ? SysAllocStringLen(nullptr, static_cast<UINT>(length)) : nullptr;
    return reinterpret_cast<char16_t*>(text_);
  }

  BSTR Take() noexcept {
    const BSTR text = text_;
    text_ = nullptr;
    return text;
  }

 private:
  BSTR text_ = nullptr;
};

bool IsTessarineInterface(REFIID riid) noexcept {
  for (const GUID& iid : kInterfaceIds) {
    if (IsEqualIID(riid, iid)) return true;
  }
  return false;
}

// Sets the thread's error information for a failed conversion and gives its HRESULT,
// 0x800A0000 plus the error number.
HRESULT Fail(ErrorNumber error) noexcept {
  const HRESULT hr = static_cast<HRESULT>(ToHresult(error));
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return hr;

  std::array<OLECHAR, 32> description{};
  const std::string_view text = Description(error);
  for (std::size_t i = 0; i < text.size() && i + 1 < description.size(); ++i) {
    description[i] = static_cast<OLECHAR>(text[i]);
  }
  std::array<OLECHAR, std::size(kProgId)> source{};
  std::copy(std::begin(kProgId), std::end(kProgId), source.begin());

  create->SetGUID(kIid);
  create->SetSource(source.data());
  create->SetDescription(description.data());
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
  return hr;
}

// A null pointer where the call needs one: no conversion, no stale error information.
HRESULT NullPointer() noexcept {
  SetErrorInfo(0, nullptr);
  return E_POINTER;
}

// The string an IDispatch client passes as InputText, in each form that script clients
// use: a string, a string by reference, or a variant by reference that holds either.
bool InputTextOf(const VARIANT& argument, BSTR& text) noexcept {
  const VARIANT* value = &argument;
  if (V_VT(value) == (VT_VARIANT | VT_BYREF)) {
    value = V_VARIANTREF(value);
    if (value == nullptr) return false;
  }
  if (V_VT(value) == VT_BSTR) {
    text = V_BSTR(value);
    return true;
  }
  if (V_VT(value) == (VT_BSTR | VT_BYREF) && V_BSTRREF(value) != nullptr) {
    text = *V_BSTRREF(value);
    return true;
  }
  return false;
}

// The dispatch identifiers of the thirteen methods, 0x60030000 to 0x6003000C.
constexpr DISPID kFirstMethod = 0x60030000;
bool IsMethod(DISPID member) noexcept {
  return member >= kFirstMethod && member < kFirstMethod + static_cast<DISPID>(kMethods.size());
}

class TessarineObject final : public _Tessarine, public ISupportErrorInfo {
 public:
  TessarineObject() noexcept { ObjectCreated(); }
  TessarineObject(const TessarineObject&) = delete;
  TessarineObject& operator=(const TessarineObject&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsTessarineInterface(riid)) {
      *object = static_cast<_Tessarine*>(this);
    } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
      *object = static_cast<ISupportErrorInfo*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

  ULONG STDMETHODCALLTYPE Release() override {
    const LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  // IDispatch, from the type library.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** typeInfo) override {
    if (typeInfo == nullptr) return E_POINTER;
    *typeInfo = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return GetTessarineTypeInfo(true, typeInfo);
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = GetTessarineTypeInfo(false, &info);
    if (FAILED(hr)) return hr;
    hr = info->GetIDsOfNames(names, count, ids);
    info->Release();
    return hr;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = GetTessarineTypeInfo(false, &info);
    if (FAILED(hr)) return hr;

    // The type library asks for a string by reference. Hand the method a reference to a
    // copy of the caller's string pointer instead, whichever form the string came in;
    // the method never writes InputText, so the caller's variable keeps its value.
    // Any other value is refused alike on every platform, rather than left to the
    // coercions of ITypeInfo::Invoke, which differ between by-value and by-reference
    // arguments. A missing argument (VT_ERROR) is left to it.
    DISPPARAMS call{};
    VARIANT argument;
    BSTR text = nullptr;
    if (params != nullptr && params->cArgs == 1 && params->rgvarg != nullptr && (flags & DISPATCH_METHOD) != 0 &&
        IsMethod(member)) {
      if (!InputTextOf(params->rgvarg[0], text)) {
        if (V_VT(&params->rgvarg[0]) != VT_ERROR) {
          info->Release();
          if (argumentError != nullptr) *argumentError = 0;
          return DISP_E_TYPEMISMATCH;
        }
      } else {
        call = *params;
        V_VT(&argument) = VT_BSTR | VT_BYREF;
        V_BSTRREF(&argument) = &text;
        call.rgvarg = &argument;
        params = &call;
      }
    }
    // The result arrives in a variant of our own: a failed call hands back VT_EMPTY,
    // whatever the type library's Invoke left in it.
    VARIANT value;
    VariantInit(&value);
    hr = info->Invoke(static_cast<_Tessarine*>(this), member, flags, params, result != nullptr ? &value : nullptr,
                      exception, argumentError);
    info->Release();
    if (result != nullptr) {
      if (SUCCEEDED(hr)) {
        *result = value;
      } else {
        VariantClear(&value);
        VariantInit(result);
      }
    }
    return hr;
  }

  // _Tessarine
  HRESULT STDMETHODCALLTYPE ToString936(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString936, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString932(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString932, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString949(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString949, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString950(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString950, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString1256(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString1256, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString1255(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString1255, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString1250(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString1250, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString1251(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString1251, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString1253(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString1253, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString1254(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString1254, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString1257(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString1257, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString1258(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString1258, InputText, result);
  }
  HRESULT STDMETHODCALLTYPE ToString874(BSTR* InputText, BSTR* result) override {
    return Run(Method::ToString874, InputText, result);
  }

  // ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
    return IsTessarineInterface(riid) ? S_OK : S_FALSE;
  }

 private:
  ~TessarineObject() { ObjectDestroyed(); }

  // One conversion: the result is null until the conversion has succeeded; InputText is
  // only read (a null BSTR is the empty text).
  static HRESULT Run(Method method, BSTR* InputText, BSTR* result) noexcept {
    if (result == nullptr) return NullPointer();
    *result = nullptr;
    if (InputText == nullptr) return NullPointer();

    const BSTR text = *InputText;
    const std::u16string_view input(reinterpret_cast<const char16_t*>(text), text != nullptr ? SysStringLen(text) : 0);
    BstrAllocator allocator;
    const ErrorNumber error = Tessarine::Convert(method, input, allocator);
    if (error != ErrorNumber::None) return Fail(error);
    *result = allocator.Take();
    return S_OK;
  }

  LONG refs_ = 1;
};

}  // namespace

HRESULT CreateTessarine(REFIID riid, void** object) noexcept {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  auto* tessarine = new (std::nothrow) TessarineObject;
  if (tessarine == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = tessarine->QueryInterface(riid, object);
  tessarine->Release();
  return hr;
}

}  // namespace tessarine::com
