// C++ client of TessarineDll.dll, run under Wine by run_wine_tests.sh.
//
//   com_client.exe DLLPATH registered     after regsvr32: every check
//   com_client.exe DLLPATH unregistered   after regsvr32 /u: the class is gone
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "ComTestSupport.h"

namespace comtest {

using tessarine::com::kClsid;
using tessarine::com::kIid;
using tessarine::com::kInterfaceIds;
using tessarine::com::kLibId;
using tessarine::com::kProgId;

// Leaves one reference in `*object`, which the caller must release. `*object` is nulled first, so
// a failure to get the factory still gives the caller a defined null pointer. The factory
// reference is dropped on return and the object lives on without it.
HRESULT CreateDirect(const Context& context, _Tessarine** object) {
  *object = nullptr;
  Ptr<IClassFactory> factory;
  const HRESULT hr = context.getClassObject(kClsid, IID_IClassFactory, factory.outv());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(nullptr, kIid, reinterpret_cast<void**>(object));
}

// Makes one vtable call and records both the answer and what happened to the two pointers handed
// in. The sentinel string stays allocated during the call, so a newly allocated result can't have
// the same address and comparing pointers is enough to tell whether the method wrote to `result`.
Outcome Call(_Tessarine* object, int index, std::wstring_view input) {
  Bstr text(input);
  // A separate variable, because the method receives its address and could replace the string.
  // Comparing it with `text.get()` afterwards finds a replaced pointer; comparing the text finds
  // an edit in place.
  BSTR passed = text.get();
  // A result pointer that already holds a string: a call must overwrite it, never free it.
  Bstr sentinel(L"sentinel");
  BSTR result = sentinel.get();
  Outcome outcome;
  outcome.hr = CallSlot(object, index, &passed, &result);
  outcome.resultNull = result == nullptr;
  outcome.overwritten = result != sentinel.get();
  outcome.inputUnchanged = passed == text.get() && text.str() == input;
  // Ownership hangs on this test. If the pointer still is the sentinel, `sentinel` frees it and
  // freeing it here would free it twice. A null result counts as overwritten: it gives an empty
  // text, and SysFreeString accepts null.
  if (outcome.overwritten) {
    outcome.text = FromBstr(result);
    SysFreeString(result);
  }
  return outcome;
}

namespace {

// Joins `count` copies of `unit`. With L"0x41" and 8191 the text has 4 * 8191 = 32764 characters,
// the base of the length limit cases in MethodCases.
std::wstring Repeat(std::wstring_view unit, int count) {
  std::wstring text;
  text.reserve(unit.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// ---------------------------------------------------------------------------------------
// The exports and the class factory.

void ExportTests(const Context& context) {
  // The order matters: the name at position n - 1 is expected at ordinal n.
  static const char* const kNames[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                       "DllUnregisterServer"};
  for (int ordinal = 1; ordinal <= 4; ++ordinal) {
    const FARPROC byName = GetProcAddress(context.dll, kNames[ordinal - 1]);
    // MAKEINTRESOURCEA puts the number where the name pointer would be, which makes GetProcAddress
    // look up the ordinal instead of a name.
    const FARPROC byOrdinal = GetProcAddress(context.dll, MAKEINTRESOURCEA(ordinal));
    // The null test is needed because two failed lookups would also compare equal.
    Check(byName != nullptr && byName == byOrdinal,
          std::string("export ") + kNames[ordinal - 1] + " at ordinal " + std::to_string(ordinal));
  }
  Check(GetProcAddress(context.dll, MAKEINTRESOURCEA(5)) == nullptr, "no export at ordinal 5");
}

// Drives the factory through the DLL's exported function, so a wrong registration can't influence
// these checks.
void FactoryTests(const Context& context) {
  const GUID foreign = {0x12345678, 0x1234, 0x1234, {0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};
  // A start value that is neither null nor a real pointer: finding null afterwards proves that the
  // call wrote to it. It is a plain pointer and not a Ptr, whose destructor would call Release on
  // the value 1.
  void* object = reinterpret_cast<void*>(1);
  HRESULT hr = context.getClassObject(foreign, IID_IClassFactory, &object);
  Check(hr == CLASS_E_CLASSNOTAVAILABLE && object == nullptr, "DllGetClassObject refuses a foreign class", Hr(hr));
  object = reinterpret_cast<void*>(1);
  // An identifier that belongs to this library but names an interface, not a class, must be
  // refused like a foreign one.
  hr = context.getClassObject(kIid, IID_IClassFactory, &object);
  Check(hr == CLASS_E_CLASSNOTAVAILABLE && object == nullptr, "DllGetClassObject refuses the interface identifier",
        Hr(hr));
  hr = context.getClassObject(kClsid, IID_IClassFactory, nullptr);
  Check(hr == E_POINTER, "DllGetClassObject with a null out pointer", Hr(hr));

  Ptr<IClassFactory> factory;
  hr = context.getClassObject(kClsid, IID_IClassFactory, factory.outv());
  // The rest of the function calls through `factory`, so it can't go on without one.
  if (!Check(hr == S_OK && factory, "DllGetClassObject hands out IClassFactory", Hr(hr))) return;
  Ptr<IUnknown> unknownFactory;
  hr = context.getClassObject(kClsid, IID_IUnknown, unknownFactory.outv());
  Check(hr == S_OK && unknownFactory, "DllGetClassObject hands out the factory as IUnknown", Hr(hr));
  Ptr<IDispatch> notFactory;
  hr = context.getClassObject(kClsid, IID_IDispatch, notFactory.outv());
  Check(hr == E_NOINTERFACE && !notFactory, "the factory is no IDispatch", Hr(hr));

  // Aggregation is refused.
  IUnknown* outer = unknownFactory.get();
  Ptr<IUnknown> aggregated;
  // IID_IUnknown is the interface COM requires when an outer object is given, so the refusal can't
  // be blamed on the interface asked for. The factory's own IUnknown serves as a convenient
  // non-null outer object.
  hr = factory->CreateInstance(outer, IID_IUnknown, aggregated.outv());
  Check(hr == CLASS_E_NOAGGREGATION && !aggregated, "CreateInstance refuses aggregation", Hr(hr));

  // Every request makes a new object.
  Ptr<IUnknown> first, second;
  const HRESULT hr1 = factory->CreateInstance(nullptr, IID_IUnknown, first.outv());
  const HRESULT hr2 = factory->CreateInstance(nullptr, IID_IUnknown, second.outv());
  // Both references are held while the addresses are compared. Had the first object been released
  // before, the second could have been given the same memory.
  Check(hr1 == S_OK && hr2 == S_OK && first && second && first.get() != second.get(),
        "two CreateInstance requests give two objects", Hr(hr1) + " " + Hr(hr2));

  Ptr<IClassFactory> wrong;
  // The class is right but the interface is one of the factory, not of the object, so creation
  // must fail and leave the out pointer null.
  hr = factory->CreateInstance(nullptr, IID_IClassFactory, wrong.outv());
  Check(hr == E_NOINTERFACE && !wrong, "CreateInstance for an interface the object lacks", Hr(hr));
}

// DllCanUnloadNow: S_OK only with no live object and no lock. Runs while no other object
// of the test is alive.
void LifetimeTests(const Context& context) {
  // The answer depends on counts kept for the whole DLL, so an object left over from another group
  // would make this first check fail. That is why wmain runs this group before the others.
  HRESULT hr = context.canUnloadNow();
  Check(hr == S_OK, "DllCanUnloadNow with nothing alive", Hr(hr));

  // This reference is held to the end of the function, so the later S_OK answers are also given
  // while a factory reference exists.
  Ptr<IClassFactory> factory;
  context.getClassObject(kClsid, IID_IClassFactory, factory.outv());
  if (!factory) return;
  hr = context.canUnloadNow();
  Check(hr == S_OK, "a factory reference alone does not keep the DLL", Hr(hr));

  {
    // The inner block ends the life of `a`, `b` and `extra` before the check that expects S_OK
    // again.
    Ptr<_Tessarine> a, b;
    CreateDirect(context, a.out());
    CreateDirect(context, b.out());
    hr = context.canUnloadNow();
    Check(hr == S_FALSE, "DllCanUnloadNow while two objects live", Hr(hr));
    a.reset();
    hr = context.canUnloadNow();
    Check(hr == S_FALSE, "DllCanUnloadNow while one object lives", Hr(hr));
    // QueryInterface adds a reference to the object behind `b`. After `b.reset()` one reference is
    // left, so the object, and with it the DLL, must still count as in use.
    Ptr<IUnknown> extra;
    b->QueryInterface(IID_IUnknown, extra.outv());
    b.reset();
    hr = context.canUnloadNow();
    Check(hr == S_FALSE, "a second reference keeps the object alive", Hr(hr));
  }
  hr = context.canUnloadNow();
  Check(hr == S_OK, "DllCanUnloadNow after the last release", Hr(hr));

  // Two locks and then a single unlock tell a counter from a flag: one lock remains, so the answer
  // must still be S_FALSE. The second unlock brings the count back to zero, which the groups that
  // follow start from.
  factory->LockServer(TRUE);
  factory->LockServer(TRUE);
  hr = context.canUnloadNow();
  Check(hr == S_FALSE, "DllCanUnloadNow while the server is locked", Hr(hr));
  factory->LockServer(FALSE);
  hr = context.canUnloadNow();
  Check(hr == S_FALSE, "locks are counted", Hr(hr));
  factory->LockServer(FALSE);
  hr = context.canUnloadNow();
  Check(hr == S_OK, "DllCanUnloadNow after the last unlock", Hr(hr));
}

// ---------------------------------------------------------------------------------------
// QueryInterface and ISupportErrorInfo.

void QueryInterfaceTests(const Context& context) {
  Ptr<_Tessarine> object;
  HRESULT hr = CreateDirect(context, object.out());
  if (!Check(hr == S_OK && object, "create an object for QueryInterface", Hr(hr))) return;

  // Kept for the whole function as the object's COM identity; the pointer reached through
  // ISupportErrorInfo is compared with it below.
  Ptr<IUnknown> identity;
  object->QueryInterface(IID_IUnknown, identity.outv());
  Ptr<IDispatch> dispatch;
  hr = object->QueryInterface(IID_IDispatch, dispatch.outv());
  // The casts to void* compare plain addresses. Without them the compiler could convert one
  // interface pointer to the other's type before comparing.
  Check(hr == S_OK && static_cast<void*>(dispatch.get()) == static_cast<void*>(object.get()),
        "QueryInterface for IDispatch gives _Tessarine", Hr(hr));
  Check(static_cast<void*>(identity.get()) == static_cast<void*>(object.get()),
        "QueryInterface for IUnknown gives _Tessarine");

  // Labels for the check names, looked up with the index into `kInterfaceIds`, so both lists must
  // keep the same order and length.
  static const char* const kAliasNames[] = {"Tessarine___v0", "Tessarine___v1", "Tessarine___v2", "Tessarine___v3",
                                            "_Tessarine"};
  for (std::size_t i = 0; i < kInterfaceIds.size(); ++i) {
    Ptr<IUnknown> viaAlias;
    hr = object->QueryInterface(kInterfaceIds[i], viaAlias.outv());
    Check(hr == S_OK && static_cast<void*>(viaAlias.get()) == static_cast<void*>(object.get()),
          std::string("QueryInterface for the identifier of ") + kAliasNames[i] + " gives the same interface", Hr(hr));
  }

  Ptr<ISupportErrorInfo> support;
  hr = object->QueryInterface(IID_ISupportErrorInfo, support.outv());
  if (Check(hr == S_OK && support, "the object offers ISupportErrorInfo", Hr(hr))) {
    bool all = true;
    // Compared with S_OK exactly, because the negative answer S_FALSE is also a success code and
    // SUCCEEDED would accept it. After the first identifier that fails, `&&` skips the remaining
    // calls.
    for (const GUID& iid : kInterfaceIds) all = all && support->InterfaceSupportsErrorInfo(iid) == S_OK;
    Check(all, "InterfaceSupportsErrorInfo for the five interface identifiers");
    Check(support->InterfaceSupportsErrorInfo(IID_IClassFactory) == S_FALSE,
          "InterfaceSupportsErrorInfo for a foreign interface");
    // COM requires that a query for IUnknown gives the same pointer whichever interface of the
    // object it starts from. ISupportErrorInfo may have an address of its own, so the way back is
    // tested as well.
    Ptr<IUnknown> back;
    support->QueryInterface(IID_IUnknown, back.outv());
    Check(back.get() == identity.get(), "IUnknown from ISupportErrorInfo is the object's identity");
  }

  Ptr<IClassFactory> none;
  // Starts at 1 so that a null afterwards shows the failed query cleared it.
  void* raw = reinterpret_cast<void*>(1);
  hr = object->QueryInterface(IID_IClassFactory, &raw);
  Check(hr == E_NOINTERFACE && raw == nullptr, "QueryInterface for a foreign interface", Hr(hr));
  hr = object->QueryInterface(IID_IUnknown, nullptr);
  Check(hr == E_POINTER, "QueryInterface with a null out pointer", Hr(hr));
}

// ---------------------------------------------------------------------------------------
// The thirteen methods through the virtual function table.

struct MethodCase {
  const char* method;  // nullptr: every method
  std::wstring input;
  std::wstring expected;
  // Added to 0x800A0000 to form the expected HRESULT, so 9 stands for 0x800A0009. 6 goes with the
  // description "Overflow" and 9 with "Subscript out of range".
  int error;  // 0, 6 or 9
};

// Rows without a method run for all thirteen, the others for the one they name. The length rows
// sit on the limit: 32764 characters plus "0x" make 32766 and still convert, with the incomplete
// tail adding nothing; "0x4" makes 32767 and "0x41" makes 32768, and both overflow. Other rows
// show where conversion ends: at "0xZZ", and for ToString1253 at a zero byte, so "0x410x000xFF"
// gives &#65; while "0x410xFF" fails with 9.
std::vector<MethodCase> MethodCases() {
  const std::wstring a8191 = Repeat(L"0x41", 8191);
  const std::wstring r8191 = Repeat(L"&#65;", 8191);
  return {
      {nullptr, L"", L"", 0},
      {nullptr, L"0x41", L"&#65;", 0},
      {nullptr, L"0x410xZZ0x42", L"&#65;", 0},
      {nullptr, a8191 + L"0x", r8191, 0},
      {nullptr, a8191 + L"0x4", L"", 6},
      {nullptr, a8191 + L"0x41", L"", 6},
      {"ToString1251", L"0xCF0xF00xE80xE20xE50xF2", L"&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;", 0},
      {"ToString1256", L"0xC70xE40xD3", L"&#1575;&#1606;&#1587;", 0},
      {"ToString874", L"0xDB", L"&#63681;", 0},
      {"ToString1255", L"0xE90xF1", L"&#1497;&#1505;", 0},
      {"ToString1250", L"0xA10xFF", L"&#260;&#729;", 0},
      {"ToString1253", L"0xC10xE1", L"&#913;&#945;", 0},
      {"ToString1254", L"0xD00xFD", L"&#286;&#305;", 0},
      {"ToString1257", L"0xC00xE0", L"&#260;&#261;", 0},
      {"ToString1258", L"0xC30xF5", L"&#258;&#417;", 0},
      {"ToString1253", L"0x410xFF", L"", 9},
      {"ToString1253", L"0x410x000xFF", L"&#65;", 0},
      {"ToString1250", L"0x410x7F", L"", 9},
      {"ToString1250", L"0x9F", L"", 9},
      // The double-byte code pages.
      {"ToString936", L"0x410xC40xE3", L"&#65;&#20320;", 0},
      {"ToString932", L"0x820xA0", L"&#12354;", 0},
      {"ToString949", L"0xB00xA1", L"&#44032;", 0},
      {"ToString950", L"0xA40x40", L"&#19968;", 0},
      {"ToString932", L"0x820x3F", L"", 9},
      {"ToString949", L"0xB00x01", L"", 9},
      {"ToString950", L"0xA40xFF", L"", 9},
  };
}

// The texts are cut to 24 and 40 characters to keep the output lines short. The long rows start
// alike but remain distinct, since Show adds the full length, as in "...(32766 characters)".
std::string CaseName(const char* method, const MethodCase& c) {
  std::string name = std::string(method) + "(\"" + Show(c.input, 24) + "\")";
  return name + (c.error ? " fails with " + std::to_string(c.error) : " = \"" + Show(c.expected, 40) + "\"");
}

// After a failed call: the thread's error information carries the description.
std::string ErrorInfoProblem(const char* expectedDescription) {
  // GetErrorInfo hands over the thread's error object and clears it, so it can be read once per
  // failed call. With nothing set it returns S_FALSE, a success code, hence the comparison with
  // S_OK. An empty return value means that description, source and GUID all match.
  Ptr<IErrorInfo> info;
  const HRESULT hr = GetErrorInfo(0, info.out());
  if (hr != S_OK || !info) return "GetErrorInfo gave " + Hr(hr);
  // The strings that GetDescription and GetSource return belong to the caller; these two objects
  // free them on each return path.
  Bstr description, source;
  GUID guid{};
  info->GetDescription(description.out());
  info->GetSource(source.out());
  info->GetGUID(&guid);
  if (description.str() != Wide(expectedDescription)) return "description \"" + Show(description.str()) + "\"";
  if (source.str() != kProgId) return "source \"" + Show(source.str()) + "\"";
  if (!IsEqualGUID(guid, kIid)) return "GUID " + GuidText(guid);
  return {};
}

// Runs the table through the vtable, then covers a null string and repeated calls. Six rows run
// for thirteen methods and twenty rows for one, which makes 78 + 20 = 98 table checks.
void MethodTests(const Context& context) {
  Ptr<_Tessarine> object;
  const HRESULT created = CreateDirect(context, object.out());
  if (!Check(created == S_OK && object, "create an object for the method calls", Hr(created))) return;

  for (const MethodCase& c : MethodCases()) {
    for (int index = 0; index < 13; ++index) {
      const char* method = kMethodTable[index].name;
      // A method name in the table must be spelt as in `kMethodTable`. MethodIndex gives -1 for an
      // unknown name, which equals no index, so such a row would run for no method and print no
      // line.
      if (c.method != nullptr && MethodIndex(c.method) != index) continue;
      // Clears what an earlier call left on this thread, so that error information found
      // afterwards comes from the call under test.
      SetErrorInfo(0, nullptr);
      const Outcome outcome = Call(object.get(), index, c.input);
      std::string problem;
      if (!outcome.inputUnchanged) problem = "InputText was changed";
      if (c.error == 0) {
        if (outcome.hr != S_OK) {
          problem = "HRESULT " + Hr(outcome.hr);
        } else if (outcome.text != c.expected) {
          problem = "gave \"" + Show(outcome.text) + "\"";
        }
      } else {
        // Added as unsigned numbers and then cast, because values from 0x80000000 up don't fit a
        // positive HRESULT. For error 6 this gives 0x800A0006.
        const HRESULT expected = static_cast<HRESULT>(0x800A0000u + static_cast<unsigned>(c.error));
        if (outcome.hr != expected) {
          problem = "HRESULT " + Hr(outcome.hr) + ", result \"" + Show(outcome.text) + "\"";
        } else if (!outcome.resultNull) {
          problem = "result not null";
        } else {
          problem = ErrorInfoProblem(c.error == 6 ? "Overflow" : "Subscript out of range");
        }
      }
      Check(problem.empty(), CaseName(method, c), problem);
    }
  }

  // A null InputText is the empty text.
  for (int index = 0; index < 13; ++index) {
    // Here the BSTR itself is null while the pointer to it is valid, unlike in NullPointerTests,
    // where the pointer is null. SysStringLen gives 0 for null, so a null result and an empty one
    // both pass.
    BSTR input = nullptr;
    BSTR result = nullptr;
    const HRESULT hr = CallSlot(object.get(), index, &input, &result);
    Check(hr == S_OK && SysStringLen(result) == 0 && input == nullptr,
          std::string(kMethodTable[index].name) + " with a null string", Hr(hr));
    SysFreeString(result);
  }

  // Two objects, or one object called twice, give the same text.
  Ptr<_Tessarine> other;
  CreateDirect(context, other.out());
  const std::wstring input = L"0xCF0xF0";
  // Index 7 is ToString1251 in `kMethodTable`; it turns 0xCF and 0xF0 into &#1055; and &#1088;.
  const Outcome once = Call(object.get(), 7, input);
  const Outcome twice = Call(object.get(), 7, input);
  const Outcome elsewhere = Call(other.get(), 7, input);
  Check(once.text == L"&#1055;&#1088;" && twice.text == once.text && elsewhere.text == once.text,
        "two objects and two calls give the same text");
}

// Null pointers: E_POINTER for every method, and nothing crashes.
void NullPointerTests(const Context& context) {
  Ptr<_Tessarine> object;
  CreateDirect(context, object.out());
  if (!object) return;
  for (int index = 0; index < 13; ++index) {
    Bstr text(L"0x41");
    BSTR input = text.get();
    Bstr sentinel(L"sentinel");
    // Holds a string on entry, so the check can see that a call refused for its null input still
    // sets the result to null. `sentinel` keeps ownership, so clearing this copy of the pointer
    // loses nothing.
    BSTR result = sentinel.get();
    const HRESULT noInput = CallSlot(object.get(), index, nullptr, &result);
    const bool cleared = result == nullptr;
    const HRESULT noResult = CallSlot(object.get(), index, &input, nullptr);
    const HRESULT neither = CallSlot(object.get(), index, nullptr, nullptr);
    Check(noInput == E_POINTER && cleared && noResult == E_POINTER && neither == E_POINTER && input == text.get(),
          std::string(kMethodTable[index].name) + " with null pointers gives E_POINTER",
          Hr(noInput) + " " + Hr(noResult) + " " + Hr(neither));
  }
}

// ---------------------------------------------------------------------------------------
// IDispatch.

struct InvokeResult {
  // Starts as a failure, so an outcome that was never filled in can't pass for a success.
  HRESULT hr = E_FAIL;
  VARTYPE type = VT_EMPTY;
  std::wstring text;
  // The strings in it belong to the receiver of the result, who releases them with FreeException
  // after the last use.
  EXCEPINFO exception{};
  UINT argumentError = 0;
};

// Sends `count` arguments by position; a call with a named argument has to build its own
// DISPPARAMS. The arguments stay the caller's and are not cleared here.
InvokeResult Invoke(IDispatch* dispatch, DISPID member, VARIANT* args, UINT count, WORD flags = DISPATCH_METHOD) {
  DISPPARAMS params{args, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  InvokeResult out;
  out.hr = dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, &out.exception,
                            &out.argumentError);
  // Type and text are taken before VariantClear, which frees the string and sets the type back to
  // VT_EMPTY.
  out.type = V_VT(&result);
  if (V_VT(&result) == VT_BSTR) out.text = FromBstr(V_BSTR(&result));
  VariantClear(&result);
  return out;
}

// Frees the strings a failed Invoke left behind. Fields that were never filled are null, which
// SysFreeString ignores, and the reset at the end makes a second call harmless. This lets the
// tests call it after a refusal without asking whether an exception was reported.
void FreeException(EXCEPINFO& exception) {
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  exception = EXCEPINFO{};
}

void DispatchTests(const Context& context) {
  Ptr<_Tessarine> object;
  CreateDirect(context, object.out());
  if (!object) return;
  // Borrowed from `object` without a reference of its own, so it is valid as long as `object` is.
  IDispatch* dispatch = object.get();

  UINT count = 0;
  HRESULT hr = dispatch->GetTypeInfoCount(&count);
  Check(hr == S_OK && count == 1, "GetTypeInfoCount gives 1", Hr(hr));
  Ptr<ITypeInfo> info;
  hr = dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.out());
  if (Check(hr == S_OK && info, "GetTypeInfo(0)", Hr(hr))) {
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    Check(attr && IsEqualGUID(attr->guid, kIid) && attr->typekind == TKIND_DISPATCH,
          "GetTypeInfo describes _Tessarine");
    // The attributes belong to the type information and must be given back to it while `info` is
    // still held.
    if (attr) info->ReleaseTypeAttr(attr);
  }
  Ptr<ITypeInfo> none;
  hr = dispatch->GetTypeInfo(1, LOCALE_USER_DEFAULT, none.out());
  Check(hr == DISP_E_BADINDEX, "GetTypeInfo(1) gives DISP_E_BADINDEX", Hr(hr));

  for (const MethodEntry& method : kMethodTable) {
    const std::wstring name = Wide(method.name);
    // The first name is the member and the next one a parameter of it, so one call yields the
    // method's identifier and the position 0 for InputText. The casts are needed because the
    // interface takes pointers to non-const text.
    LPOLESTR names[2] = {const_cast<LPOLESTR>(name.c_str()), const_cast<LPOLESTR>(L"InputText")};
    // Both start at -1, so a 0 for InputText must have been written by the call.
    DISPID ids[2] = {-1, -1};
    hr = dispatch->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids);
    Check(hr == S_OK && ids[0] == method.dispid && ids[1] == 0,
          std::string("GetIDsOfNames(") + method.name + ", InputText)",
          Hr(hr) + " " + Hex(static_cast<unsigned long>(ids[0])) + " " + Hex(static_cast<unsigned long>(ids[1])));
  }
  {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(L"tostring1251")};
    DISPID id = -1;
    hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    Check(hr == S_OK && id == 0x60030007, "GetIDsOfNames ignores case", Hr(hr));
    names[0] = const_cast<LPOLESTR>(L"ToString1252");
    hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    Check(hr == DISP_E_UNKNOWNNAME, "GetIDsOfNames for an unknown name", Hr(hr));
  }

  // Invoke with each form of string argument.
  Bstr input(L"0xCF0xF0");
  {
    // The variant borrows the string owned by `input`. It must not be passed to VariantClear,
    // which would free the string a first time before `input` does. The other argument variants in
    // this function borrow in the same way.
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = input.get();
    const InvokeResult r = Invoke(dispatch, 0x60030007, &arg, 1);
    Check(r.hr == S_OK && r.type == VT_BSTR && r.text == L"&#1055;&#1088;", "Invoke ToString1251 with a string",
          Hr(r.hr) + " \"" + Show(r.text) + "\"");
  }
  {
    // Passed by address, so the method could replace it; the check compares the pointer to see
    // that it did not.
    BSTR variable = input.get();
    VARIANT arg;
    V_VT(&arg) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&arg) = &variable;
    const InvokeResult r = Invoke(dispatch, 0x60030007, &arg, 1);
    Check(r.hr == S_OK && r.text == L"&#1055;&#1088;" && variable == input.get(),
          "Invoke ToString1251 with a string by reference", Hr(r.hr));
  }
  {
    VARIANT variable;
    V_VT(&variable) = VT_BSTR;
    V_BSTR(&variable) = input.get();
    VARIANT arg;
    V_VT(&arg) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&arg) = &variable;
    // Late-bound callers may set both flags when they use the result, since a call and a property
    // read can look alike in the source. The method must accept the pair.
    const InvokeResult r = Invoke(dispatch, 0x60030007, &arg, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    Check(r.hr == S_OK && r.text == L"&#1055;&#1088;" && V_VT(&variable) == VT_BSTR &&
              V_BSTR(&variable) == input.get() && input.str() == L"0xCF0xF0",
          "Invoke ToString1251 with a variant by reference, which keeps its value", Hr(r.hr));
  }
  {
    // InputText by name, as VBA sends o.ToString1251(InputText:=s).
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = input.get();
    // Identifier 0 is the one GetIDsOfNames gave for InputText above. In DISPPARAMS the array of
    // identifiers runs parallel to the arguments, here one of each.
    DISPID named = 0;
    DISPPARAMS params{&arg, &named, 1, 1};
    VARIANT result;
    VariantInit(&result);
    hr = dispatch->Invoke(0x60030007, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                          nullptr);
    Check(hr == S_OK && V_VT(&result) == VT_BSTR && FromBstr(V_BSTR(&result)) == L"&#1055;&#1088;",
          "Invoke ToString1251 with InputText passed by name", Hr(hr));
    VariantClear(&result);
  }
  for (const MethodEntry& method : kMethodTable) {
    Bstr text(L"0x41");
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = text.get();
    const InvokeResult r = Invoke(dispatch, method.dispid, &arg, 1);
    Check(r.hr == S_OK && r.text == L"&#65;", std::string("Invoke ") + method.name + "(\"0x41\")", Hr(r.hr));
  }

  // A failure arrives as DISP_E_EXCEPTION carrying the error.
  {
    Bstr text(L"0x410xFF");
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = text.get();
    InvokeResult r = Invoke(dispatch, 0x60030008, &arg, 1);
    // The call itself reports DISP_E_EXCEPTION and the method's own HRESULT travels in `scode`. An
    // EXCEPINFO carries its error in either `wCode` or `scode`, so `wCode` must be 0. The result
    // variant must stay empty.
    Check(r.hr == DISP_E_EXCEPTION && r.exception.scode == static_cast<SCODE>(0x800A0009u) && r.exception.wCode == 0 &&
              FromBstr(r.exception.bstrDescription) == L"Subscript out of range" && r.type == VT_EMPTY,
          "Invoke ToString1253(\"0x410xFF\") gives DISP_E_EXCEPTION with 0x800A0009",
          Hr(r.hr) + " scode " + Hr(r.exception.scode) + " wCode " + std::to_string(r.exception.wCode) + " \"" +
              Show(FromBstr(r.exception.bstrDescription)) + "\" result type " + std::to_string(r.type));
    // Comes after the check, whose detail text still reads the description.
    FreeException(r.exception);
  }
  {
    // 8192 * 4 = 32768 characters, two more than the longest text the methods accept.
    const std::wstring longText = Repeat(L"0x41", 8192);
    Bstr text(longText);
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = text.get();
    InvokeResult r = Invoke(dispatch, 0x60030000, &arg, 1);
    Check(r.hr == DISP_E_EXCEPTION && r.exception.scode == static_cast<SCODE>(0x800A0006u) &&
              FromBstr(r.exception.bstrDescription) == L"Overflow",
          "Invoke with an over-long text gives DISP_E_EXCEPTION with 0x800A0006", Hr(r.exception.scode));
    FreeException(r.exception);
  }

  // What the dispatch interface refuses.
  {
    VARIANT arg;
    // A number must be refused and not turned into the text "65".
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = 65;
    InvokeResult r = Invoke(dispatch, 0x60030007, &arg, 1);
    Check(r.hr == DISP_E_TYPEMISMATCH, "Invoke with a number gives DISP_E_TYPEMISMATCH", Hr(r.hr));
    FreeException(r.exception);
    r = Invoke(dispatch, 0x60030007, nullptr, 0);
    // Two codes are accepted, one for a wrong number of arguments and one for a required argument
    // left out.
    Check(r.hr == DISP_E_BADPARAMCOUNT || r.hr == DISP_E_PARAMNOTOPTIONAL, "Invoke without an argument is refused",
          Hr(r.hr));
    FreeException(r.exception);
    Bstr text(L"0x41");
    VARIANT two[2];
    V_VT(&two[0]) = VT_BSTR;
    V_BSTR(&two[0]) = text.get();
    // A shallow copy: both variants point to the string owned by `text`, which works because
    // neither is cleared.
    two[1] = two[0];
    r = Invoke(dispatch, 0x60030007, two, 2);
    Check(r.hr == DISP_E_BADPARAMCOUNT, "Invoke with two arguments gives DISP_E_BADPARAMCOUNT", Hr(r.hr));
    FreeException(r.exception);
    // One past 0x6003000C, the identifier of ToString874 and the last in `kMethodTable`.
    r = Invoke(dispatch, 0x6003000D, &two[0], 1);
    Check(r.hr == DISP_E_MEMBERNOTFOUND, "Invoke of an unknown member gives DISP_E_MEMBERNOTFOUND", Hr(r.hr));
    FreeException(r.exception);
    DISPPARAMS params{&two[0], nullptr, 1, 0};
    // Called directly because the helper passes IID_NULL, the value this reserved parameter must
    // have.
    hr = dispatch->Invoke(0x60030007, IID_IClassFactory, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                          nullptr, nullptr);
    Check(hr == DISP_E_UNKNOWNINTERFACE, "Invoke with a non-null riid gives DISP_E_UNKNOWNINTERFACE", Hr(hr));
  }
}

// ---------------------------------------------------------------------------------------
// Through the registration.

std::wstring RegistryValue(const std::wstring& key, const wchar_t* name) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  // A null `name` reads the key's default value. The flag limits the read to strings, so a value
  // of another type, one too long for the buffer or an absent one gives "<missing>", which matches
  // none of the expected texts. RegGetValueW also sees to the terminating null that the conversion
  // to wstring relies on.
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return L"<missing>";
  }
  return value;
}

// Shared by two threads without a lock; the order of events keeps them apart. RegistrationTests
// fills `stream` and `original` before the thread starts, the worker fills the rest, and
// RegistrationTests reads it after the thread has ended.
struct MarshalJob {
  IStream* stream = nullptr;
  HRESULT unmarshal = E_FAIL;
  HRESULT good = E_FAIL;
  std::wstring text;
  HRESULT bad = E_FAIL;
  bool badResultNull = false;
  bool isProxy = false;
  // Serves for comparing addresses; the worker never calls through it, as the object belongs to
  // the other apartment.
  void* original = nullptr;
};

DWORD WINAPI MarshalWorker(void* parameter) {
  auto* job = static_cast<MarshalJob*>(parameter);
  // Joins the multithreaded apartment, while the object lives in the main thread's single-threaded
  // one. The difference is what makes COM hand out a proxy.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    // The block releases the proxy before CoUninitialize, after which the thread must not use COM
    // interfaces.
    Ptr<_Tessarine> proxy;
    // Releases the stream whether or not unmarshalling succeeds, so the job's stream pointer must
    // not be used again.
    job->unmarshal = CoGetInterfaceAndReleaseStream(job->stream, kIid, proxy.outv());
    if (SUCCEEDED(job->unmarshal)) {
      job->isProxy = static_cast<void*>(proxy.get()) != job->original;
      Bstr input(L"0xCF0xF0");
      BSTR passed = input.get();
      BSTR result = nullptr;
      job->good = proxy->ToString1251(&passed, &result);
      job->text = FromBstr(result);
      SysFreeString(result);
      // The second call fails on purpose: it shows that the method's own error code, and not a
      // general marshalling error, comes back through the proxy with a null result.
      Bstr bad(L"0x410xFF");
      BSTR badPassed = bad.get();
      BSTR badResult = nullptr;
      job->bad = proxy->ToString1253(&badPassed, &badResult);
      job->badResultNull = badResult == nullptr;
      SysFreeString(badResult);
    }
  }
  CoUninitialize();
  return 0;
}

void RegistrationTests(const Context& context) {
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(kProgId, &clsid);
  Check(hr == S_OK && IsEqualCLSID(clsid, kClsid), "the ProgID leads to the class identifier", Hr(hr));
  LPOLESTR progId = nullptr;
  hr = ProgIDFromCLSID(kClsid, &progId);
  Check(hr == S_OK && progId && std::wstring(progId) == kProgId, "the class identifier leads back to the ProgID",
        Hr(hr));
  // The string was allocated by COM for the caller; CoTaskMemFree accepts null if the lookup
  // failed.
  CoTaskMemFree(progId);

  const std::wstring clsidKey = L"CLSID\\" + Wide(GuidText(kClsid)) + L"\\InprocServer32";
  const std::wstring server = RegistryValue(clsidKey, nullptr);
  // Compared without regard to case, as Windows paths are.
  Check(lstrcmpiW(server.c_str(), context.dllPath.c_str()) == 0, "InprocServer32 is the DLL's full path", Show(server));
  Check(RegistryValue(clsidKey, L"ThreadingModel") == L"Apartment", "ThreadingModel is Apartment");
  for (const GUID& iid : kInterfaceIds) {
    const std::wstring key = L"Interface\\" + Wide(GuidText(iid));
    // This class identifier is the system's type library marshaller. It builds proxies from the
    // interface's type library, so the library identifier and version beside it must be right for
    // the call from the other apartment below to work.
    Check(RegistryValue(key + L"\\ProxyStubClsid32", nullptr) == L"{00020424-0000-0000-C000-000000000046}" &&
              RegistryValue(key + L"\\TypeLib", nullptr) == Wide(GuidText(kLibId)) &&
              RegistryValue(key + L"\\TypeLib", L"Version") == L"2.4",
          "interface " + GuidText(iid) + " is marshalled by OLE Automation from the type library");
  }

  Ptr<ITypeLib> library;
  hr = LoadRegTypeLib(kLibId, 2, 4, 0, library.out());
  Check(hr == S_OK && library, "LoadRegTypeLib finds TessarineDll 2.4", Hr(hr));

  Ptr<_Tessarine> object;
  // Unlike CreateDirect, this finds the DLL through the registry, so it exercises the entries
  // checked above.
  hr = CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, kIid, object.outv());
  if (!Check(hr == S_OK && object, "CoCreateInstance of the registered class", Hr(hr))) return;
  const Outcome outcome = Call(object.get(), 7, L"0xCF0xF0");
  Check(outcome.hr == S_OK && outcome.text == L"&#1055;&#1088;", "a method of the registered class");

  // A call from another apartment goes through the OLE Automation marshaller.
  MarshalJob job;
  job.original = object.get();
  hr = CoMarshalInterThreadInterfaceInStream(kIid, object.get(), &job.stream);
  if (!Check(hr == S_OK, "marshal the object to another apartment", Hr(hr))) return;
  HANDLE thread = CreateThread(nullptr, 0, MarshalWorker, &job, 0, nullptr);
  DWORD index = 0;
  // The proxy's calls reach this single-threaded apartment as messages, and this wait dispatches
  // them. A plain WaitForSingleObject would deadlock: the worker would wait for an answer from a
  // thread that waits for the worker. The wait has no time limit, and `job` lives on this stack,
  // so the function must not return before the worker ends.
  CoWaitForMultipleHandles(0, INFINITE, 1, &thread, &index);
  CloseHandle(thread);
  Check(job.unmarshal == S_OK && job.isProxy, "the other apartment gets a proxy", Hr(job.unmarshal));
  Check(job.good == S_OK && job.text == L"&#1055;&#1088;", "a call through the proxy",
        Hr(job.good) + " \"" + Show(job.text) + "\"");
  Check(job.bad == static_cast<HRESULT>(0x800A0009u) && job.badResultNull, "a failing call through the proxy",
        Hr(job.bad));
}

// Asks the registry alone and never loads the DLL by path, so what it finds depends on the entries
// that unregistration left. For the class the exact code is checked; for the ProgID and the
// library any failure will do.
void UnregisteredTests() {
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(kProgId, &clsid);
  Check(FAILED(hr), "after unregistration the ProgID leads nowhere", Hr(hr));
  Ptr<IUnknown> object;
  hr = CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.outv());
  Check(hr == REGDB_E_CLASSNOTREG && !object, "after unregistration the class cannot be created", Hr(hr));
  Ptr<ITypeLib> library;
  hr = LoadRegTypeLib(kLibId, 2, 4, 0, library.out());
  Check(FAILED(hr), "after unregistration the type library is not registered", Hr(hr));
}

}  // namespace
}  // namespace comtest

// Exit code 2 means wrong usage, 1 a failed check and 0 that none failed.
int wmain(int argc, wchar_t** argv) {
  using namespace comtest;
  if (argc != 3) {
    std::fprintf(stderr, "usage: com_client DLLPATH registered|unregistered\n");
    return 2;
  }
  const std::wstring phase = argv[2];
  // A single-threaded apartment fits the class's ThreadingModel "Apartment": CoCreateInstance
  // gives this thread a direct pointer, and the marshalling test has a second apartment to call
  // from.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  // Any word other than "unregistered" selects the full run.
  if (phase == L"unregistered") {
    UnregisteredTests();
  } else {
    Context context;
    wchar_t full[MAX_PATH];
    // Made absolute because RegistrationTests compares it with the full path stored under
    // InprocServer32.
    GetFullPathNameW(argv[1], MAX_PATH, full, nullptr);
    context.dllPath = full;
    context.dll = LoadLibraryW(full);
    if (!Check(context.dll != nullptr, "load the DLL", Hex(GetLastError()))) return 1;
    // Both function pointers lead into the loaded DLL. wmain never calls FreeLibrary, so they stay
    // usable for all groups.
    context.getClassObject = reinterpret_cast<decltype(context.getClassObject)>(
        reinterpret_cast<void*>(GetProcAddress(context.dll, "DllGetClassObject")));
    context.canUnloadNow = reinterpret_cast<decltype(context.canUnloadNow)>(
        reinterpret_cast<void*>(GetProcAddress(context.dll, "DllCanUnloadNow")));
    if (!Check(context.getClassObject && context.canUnloadNow, "find the exports")) return 1;

    // Must stay first, since it expects a DLL with no live objects and no locks.
    LifetimeTests(context);
    ExportTests(context);
    FactoryTests(context);
    QueryInterfaceTests(context);
    MethodTests(context);
    NullPointerTests(context);
    DispatchTests(context);
    TypeLibraryTests(context);
    ResourceTests(context);
    RegistrationTests(context);
    ReliabilityTests(context);
  }

  CoUninitialize();
  std::printf("com_client: %d passed, %d failed\ncom_client: done\n", g_tally.passed, g_tally.failed);
  return g_tally.failed == 0 ? 0 : 1;
}
