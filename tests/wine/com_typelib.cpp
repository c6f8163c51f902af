// The type library inside the DLL, the _IID_TESSARINE resource and the version resource.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ComTestSupport.h"

namespace comtest {

using tessarine::com::kClsid;
using tessarine::com::kIid;
using tessarine::com::kInterfaceIds;
using tessarine::com::kLibId;

namespace {

// The OLE Automation standard type library, stdole2.
constexpr GUID kStdOle = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Holds a TYPEATTR and gives it back to the ITypeInfo it came from. The ITypeInfo is not AddRef'd,
// so it must outlive this object; callers declare the TypeAttr after the Ptr, which destroys it
// first.
class TypeAttr {
 public:
  explicit TypeAttr(ITypeInfo* info) : info_(info) {
    // With a null info or a failed call attr_ stays null. Callers must test the object before
    // using the arrow operator.
    if (info_) info_->GetTypeAttr(&attr_);
  }
  TypeAttr(const TypeAttr&) = delete;
  TypeAttr& operator=(const TypeAttr&) = delete;
  ~TypeAttr() {
    if (attr_) info_->ReleaseTypeAttr(attr_);
  }
  const TYPEATTR* operator->() const { return attr_; }
  explicit operator bool() const { return attr_ != nullptr; }

 private:
  ITypeInfo* info_;
  TYPEATTR* attr_ = nullptr;
};

// MEMBERID_NIL asks for the name of the type itself; a member identifier asks for that member's
// name.
std::wstring NameOf(ITypeInfo* info, MEMBERID member = MEMBERID_NIL) {
  Bstr name;
  info->GetDocumentation(member, name.out(), nullptr, nullptr, nullptr);
  return name.str();
}

// The parts of a type that the checks compare.
std::string Describe(ITypeInfo* info) {
  const TypeAttr attr(info);
  // Returns text even without attributes, so callers can build the detail of a check before they
  // know whether the type could be read.
  if (!attr) return "no TYPEATTR";
  return Show(NameOf(info)) + " kind " + std::to_string(attr->typekind) + " " + GuidText(attr->guid) + " " +
         std::to_string(attr->wMajorVerNum) + "." + std::to_string(attr->wMinorVerNum) + " flags " +
         Hex(attr->wTypeFlags);
}

// A reference number has meaning only inside the type information that issued it, so it is
// resolved through from. The target is compared by GUID, as the resolved object need not be the
// same pointer.
bool IsInterfaceRef(ITypeInfo* from, HREFTYPE ref) {
  Ptr<ITypeInfo> target;
  if (FAILED(from->GetRefTypeInfo(ref, target.out()))) return false;
  const TypeAttr attr(target.get());
  return attr && IsEqualGUID(attr->guid, kIid);
}

// Takes the dispatch half of the dual interface, moves to the vtable half and compares its base
// type and its functions with kMethodTable.
void CheckInterfaceFunctions(ITypeInfo* dispatchInfo) {
  HREFTYPE ref = 0;
  Ptr<ITypeInfo> info;
  // Index -1 is the special value by which a dual dispatch interface hands out its vtable
  // counterpart.
  HRESULT hr = dispatchInfo->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref);
  if (SUCCEEDED(hr)) hr = dispatchInfo->GetRefTypeInfo(ref, info.out());
  // Without the vtable half nothing below can be examined, so this one failed check stands for the
  // rest.
  if (!Check(hr == S_OK && info, "the dual interface has its vtable half", Hr(hr))) return;

  const TypeAttr attr(info.get());
  // The 20 entries are 3 of IUnknown, 4 of IDispatch and the 13 methods. With 4-byte pointers that
  // is a size of 80.
  Check(attr && attr->typekind == TKIND_INTERFACE && attr->cFuncs == 13 && attr->cVars == 0 && attr->cImplTypes == 1 &&
            attr->cbSizeVft == 20 * sizeof(void*) && IsEqualGUID(attr->guid, kIid),
        "_Tessarine: an interface of 13 methods, 20 vtable entries",
        attr ? "cFuncs " + std::to_string(attr->cFuncs) + " cbSizeVft " + std::to_string(attr->cbSizeVft) : "");

  // It derives from IDispatch of stdole2 2.0.
  HREFTYPE baseRef = 0;
  Ptr<ITypeInfo> base;
  Ptr<ITypeLib> baseLibrary;
  UINT baseIndex = 0;
  // Each step uses what the step before returned, so the chain stops at the first failure and the
  // else branch reports it.
  if (SUCCEEDED(info->GetRefTypeOfImplType(0, &baseRef)) && SUCCEEDED(info->GetRefTypeInfo(baseRef, base.out())) &&
      SUCCEEDED(base->GetContainingTypeLib(baseLibrary.out(), &baseIndex))) {
    TLIBATTR* libAttr = nullptr;
    baseLibrary->GetLibAttr(&libAttr);
    const TypeAttr baseAttr(base.get());
    Check(baseAttr && IsEqualGUID(baseAttr->guid, IID_IDispatch) && libAttr && IsEqualGUID(libAttr->guid, kStdOle) &&
              libAttr->wMajorVerNum == 2 && libAttr->wMinorVerNum == 0,
          "_Tessarine derives from IDispatch of stdole2 2.0", Describe(base.get()));
    // The attributes must go back to the library that supplied them, and only after the check has
    // read them.
    if (libAttr) baseLibrary->ReleaseTLibAttr(libAttr);
  } else {
    Check(false, "_Tessarine derives from IDispatch of stdole2 2.0", "base type not found");
  }

  // Stops at 13 even if the library reports more functions, because kMethodTable is indexed with
  // the same number.
  for (UINT i = 0; attr && i < attr->cFuncs && i < 13; ++i) {
    FUNCDESC* func = nullptr;
    if (FAILED(info->GetFuncDesc(i, &func)) || !func) {
      Check(false, std::string("function ") + std::to_string(i), "no FUNCDESC");
      // No description was obtained, so there is nothing to release before going on.
      continue;
    }
    // Functions are matched by position, so the library must list them in the order of the table.
    const MethodEntry& expected = kMethodTable[i];
    // Collects each difference found, so one failed check names all of a method's deviations; an
    // empty string means a match.
    std::string problem;
    if (func->memid != expected.dispid) problem += " memid " + Hex(static_cast<unsigned long>(func->memid));
    if (func->funckind != FUNC_PUREVIRTUAL) problem += " funckind " + std::to_string(func->funckind);
    if (func->invkind != INVOKE_FUNC) problem += " invkind " + std::to_string(func->invkind);
    if (func->callconv != CC_STDCALL) problem += " callconv " + std::to_string(func->callconv);
    // The seven inherited entries take 28 bytes and each method 4 more: method 0 is at 28 and
    // method 12 at 76, the last entry of the 80-byte table.
    if (func->oVft != static_cast<short>(28 + 4 * i)) problem += " oVft " + std::to_string(func->oVft);
    if (func->wFuncFlags != 0) problem += " flags " + Hex(func->wFuncFlags);
    if (func->cParams != 2 || func->cParamsOpt != 0) problem += " cParams " + std::to_string(func->cParams);
    if (func->elemdescFunc.tdesc.vt != VT_HRESULT) problem += " returns " + std::to_string(func->elemdescFunc.tdesc.vt);
    // The parameter array is read only when it has exactly two elements; otherwise the count alone
    // is reported.
    if (func->cParams == 2) {
      // BSTR* is stored as a pointer descriptor that leads to a BSTR descriptor. The inner pointer
      // is tested before it is followed.
      const auto isBstrPointer = [](const ELEMDESC& e) {
        return e.tdesc.vt == VT_PTR && e.tdesc.lptdesc && e.tdesc.lptdesc->vt == VT_BSTR;
      };
      const ELEMDESC& input = func->lprgelemdescParam[0];
      const ELEMDESC& result = func->lprgelemdescParam[1];
      // Compared for equality, so an additional flag such as optional also counts as a difference.
      if (!isBstrPointer(input) || input.paramdesc.wParamFlags != (PARAMFLAG_FIN | PARAMFLAG_FOUT)) {
        problem += " InputText is not [in, out] BSTR*";
      }
      if (!isBstrPointer(result) || result.paramdesc.wParamFlags != (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL)) {
        problem += " result is not [out, retval] BSTR*";
      }
    }
    // Zeroed so that entries GetNames leaves alone are null and can be freed. There is one slot
    // more than a method and two parameters need, so a surplus name would show.
    BSTR names[4] = {};
    UINT count = 0;
    info->GetNames(func->memid, names, 4, &count);
    // The retval parameter has no name: GetNames gives the method and InputText only
    // (a null third name counts as none).
    const bool namesOk = count >= 2 && FromBstr(names[0]) == Wide(expected.name) &&
                         FromBstr(names[1]) == L"InputText" && (count == 2 || (count == 3 && names[2] == nullptr));
    if (!namesOk) {
      problem += " names";
      for (UINT n = 0; n < count; ++n) problem += " \"" + Show(FromBstr(names[n])) + "\"";
    }
    // The names belong to the caller, whether or not they matched.
    for (BSTR& name : names) SysFreeString(name);
    Bstr doc, helpFile;
    DWORD helpContext = 0;
    info->GetDocumentation(func->memid, nullptr, doc.out(), &helpContext, helpFile.out());
    // A null string and an empty one both count as no help text.
    if (doc.get() && SysStringLen(doc.get()) != 0) problem += " has a help string";
    // The input and result references and func->memid point into this description, so it is
    // released only after their last use.
    info->ReleaseFuncDesc(func);
    Check(problem.empty(),
          std::string("method ") + expected.name + ": dispid, vtable offset " + std::to_string(28 + 4 * i) +
              ", [in, out] BSTR* InputText, [out, retval] BSTR*",
          problem);
  }
}

}  // namespace

void TypeLibraryTests(const Context& context) {
  Ptr<ITypeLib> library;
  // REGKIND_NONE loads the library without writing anything to the registry.
  HRESULT hr = LoadTypeLibEx(context.dllPath.c_str(), REGKIND_NONE, library.out());
  if (!Check(hr == S_OK && library, "load the type library from the DLL", Hr(hr))) return;

  TLIBATTR* libAttr = nullptr;
  library->GetLibAttr(&libAttr);
  if (Check(libAttr != nullptr, "GetLibAttr")) {
    Check(IsEqualGUID(libAttr->guid, kLibId), "library identifier", GuidText(libAttr->guid));
    Check(libAttr->wMajorVerNum == 2 && libAttr->wMinorVerNum == 4, "library version 2.4",
          std::to_string(libAttr->wMajorVerNum) + "." + std::to_string(libAttr->wMinorVerNum));
    Check(libAttr->lcid == 0 && libAttr->syskind == SYS_WIN32, "locale 0, SYS_WIN32",
          Hex(libAttr->lcid) + " " + std::to_string(libAttr->syskind));
    // The loader itself adds FHASDISKIMAGE; the library has no flags of its own.
    Check((libAttr->wLibFlags & ~LIBFLAG_FHASDISKIMAGE) == 0, "no library flags", Hex(libAttr->wLibFlags));
    library->ReleaseTLibAttr(libAttr);
  }
  Bstr name, doc, helpFile;
  DWORD helpContext = 0;
  // Index -1 asks for the documentation of the library itself and not of one of its types.
  library->GetDocumentation(-1, name.out(), doc.out(), &helpContext, helpFile.out());
  Check(name.str() == L"TessarineDll" && SysStringLen(doc.get()) == 0 && SysStringLen(helpFile.get()) == 0 &&
            helpContext == 0,
        "library TessarineDll without help string or help file", Show(name.str()));

  const UINT count = library->GetTypeInfoCount();
  Check(count == 6, "six types", std::to_string(count));

  struct Expected {
    const wchar_t* name;
    TYPEKIND kind;
    GUID guid;
    // Only the minor number differs between the types; the loop expects major version 1 for each.
    WORD minor;
    WORD flags;
  };
  constexpr WORD kInterfaceFlags =
      TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
  // Listed by the index each type has in the library. The aliases carry the minor versions 0 to 3,
  // and the interface and its class carry 4.
  const Expected expected[6] = {
      {L"_Tessarine", TKIND_DISPATCH, kIid, 4, kInterfaceFlags},
      {L"Tessarine", TKIND_COCLASS, kClsid, 4, TYPEFLAG_FCANCREATE},
      {L"Tessarine___v0", TKIND_ALIAS, kInterfaceIds[0], 0, TYPEFLAG_FHIDDEN},
      {L"Tessarine___v1", TKIND_ALIAS, kInterfaceIds[1], 1, TYPEFLAG_FHIDDEN},
      {L"Tessarine___v2", TKIND_ALIAS, kInterfaceIds[2], 2, TYPEFLAG_FHIDDEN},
      {L"Tessarine___v3", TKIND_ALIAS, kInterfaceIds[3], 3, TYPEFLAG_FHIDDEN},
  };
  // Bounded by the table as well as by the library, so a wrong count still lets the types that
  // exist be compared.
  for (UINT i = 0; i < 6 && i < count; ++i) {
    Ptr<ITypeInfo> info;
    library->GetTypeInfo(i, info.out());
    // TKIND_MAX is no real kind, so a failed GetTypeInfoType cannot match an expected one.
    TYPEKIND kind = TKIND_MAX;
    library->GetTypeInfoType(i, &kind);
    const TypeAttr attr(info.get());
    const Expected& e = expected[i];
    WORD flags = attr ? attr->wTypeFlags : 0;
    std::string detail = Describe(info.get());
    if (e.kind == TKIND_DISPATCH) {
      // A dual interface has two halves, the dispatch description and the interface with
      // its vtable; the loader reports OLE Automation on the interface half, and marks
      // both dispatchable. Their flags together are the interface's.
      Ptr<ITypeInfo> vtableHalf;
      HREFTYPE ref = 0;
      if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)) &&
          SUCCEEDED(info->GetRefTypeInfo(ref, vtableHalf.out()))) {
        const TypeAttr half(vtableHalf.get());
        // Merges the flags of both halves and removes the dispatchable bit, which the loader adds.
        // What remains is compared with kInterfaceFlags.
        if (half) flags = static_cast<WORD>((flags | half->wTypeFlags) & ~TYPEFLAG_FDISPATCHABLE);
        detail += "; " + Describe(vtableHalf.get());
      }
    }
    // The kind is checked twice, as the library reports it and as the type's own attributes do.
    // attr comes first so that a missing one ends the test before it is read.
    const bool ok = attr && NameOf(info.get()) == e.name && kind == e.kind && attr->typekind == e.kind &&
                    IsEqualGUID(attr->guid, e.guid) && attr->wMajorVerNum == 1 && attr->wMinorVerNum == e.minor &&
                    flags == e.flags && attr->lcid == 0;
    Check(ok,
          "type " + std::to_string(i + 1) + " is " + Show(e.name) + " " + std::to_string(e.kind) + " 1." +
              std::to_string(e.minor) + " flags " + Hex(e.flags),
          detail);
    // The checks below read attr, so a type without attributes stops here, already reported as
    // failed.
    if (!attr) continue;

    if (e.kind == TKIND_ALIAS) {
      // hreftype is valid only when the alias is of a user-defined type, so vt is tested first.
      Check(attr->tdescAlias.vt == VT_USERDEFINED && IsInterfaceRef(info.get(), attr->tdescAlias.hreftype),
            "type " + std::to_string(i + 1) + " is an alias of _Tessarine", std::to_string(attr->tdescAlias.vt));
    } else if (e.kind == TKIND_COCLASS) {
      HREFTYPE ref = 0;
      INT implFlags = 0;
      const bool single = attr->cImplTypes == 1 && SUCCEEDED(info->GetRefTypeOfImplType(0, &ref)) &&
                          SUCCEEDED(info->GetImplTypeFlags(0, &implFlags));
      // Equality with the default flag alone also rejects an interface marked as an event source
      // or as restricted.
      Check(single && implFlags == IMPLTYPEFLAG_FDEFAULT && IsInterfaceRef(info.get(), ref),
            "Tessarine implements _Tessarine as its default interface and nothing else",
            std::to_string(attr->cImplTypes) + " " + Hex(static_cast<unsigned long>(implFlags)));
    } else if (e.kind == TKIND_DISPATCH) {
      CheckInterfaceFunctions(info.get());
    }
  }

  Ptr<ITypeInfo> byAlias;
  hr = library->GetTypeInfoOfGuid(kInterfaceIds[2], byAlias.out());
  // The name is read only after the lookup has succeeded, because byAlias is null otherwise.
  Check(hr == S_OK && NameOf(byAlias.get()) == L"Tessarine___v2", "the library finds Tessarine___v2 by its identifier",
        Hr(hr));
}

void ResourceTests(const Context& context) {
  // FindResourceExW is given the language explicitly, so a resource stored under another language
  // does not satisfy these checks.
  const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

  HRSRC typelib = FindResourceExW(context.dll, L"TYPELIB", MAKEINTRESOURCEW(1), neutral);
  Check(typelib != nullptr, "resource TYPELIB 1, language neutral");

  HRSRC ids = FindResourceExW(context.dll, L"_IID_TESSARINE", MAKEINTRESOURCEW(1), neutral);
  if (Check(ids != nullptr, "resource _IID_TESSARINE 1, language neutral")) {
    const DWORD size = SizeofResource(context.dll, ids);
    // The pointer leads into the loaded module and needs no release; it is valid while the DLL
    // stays loaded.
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(context.dll, ids)));
    Check(size == 84, "_IID_TESSARINE is 84 bytes", std::to_string(size));
    if (bytes && size == 84) {
      DWORD length = 0;
      // Copied out because a byte pointer does not promise the alignment of a DWORD.
      std::memcpy(&length, bytes, 4);
      Check(length == 80, "_IID_TESSARINE starts with the length 80", std::to_string(length));
      // The identifiers as the type library has them: the four aliases, then _Tessarine.
      std::vector<GUID> fromLibrary;
      Ptr<ITypeLib> library;
      if (SUCCEEDED(LoadTypeLibEx(context.dllPath.c_str(), REGKIND_NONE, library.out()))) {
        // Library indexes 2 to 5 are the aliases and index 0 is _Tessarine, which gives the order
        // of the resource.
        for (UINT i : {2u, 3u, 4u, 5u, 0u}) {
          Ptr<ITypeInfo> info;
          library->GetTypeInfo(i, info.out());
          const TypeAttr attr(info.get());
          if (attr) fromLibrary.push_back(attr->guid);
        }
      }
      // A type that could not be read leaves the list short, and the check then fails without
      // comparing any bytes.
      bool same = fromLibrary.size() == 5;
      for (std::size_t i = 0; same && i < 5; ++i) {
        // Identifier i starts at 4 + 16 * i: the first at byte 4, the fifth at byte 68, ending at
        // 84. Each must equal both the library's GUID and the constant in kInterfaceIds.
        same = std::memcmp(bytes + 4 + 16 * i, &fromLibrary[i], 16) == 0 &&
               std::memcmp(bytes + 4 + 16 * i, &kInterfaceIds[i], 16) == 0;
      }
      Check(same, "_IID_TESSARINE holds the five interface identifiers of the type library in order");
    }
  }

  // The version resource.
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(context.dllPath.c_str(), &handle);
  // VerQueryValueW returns pointers into this buffer, so it must stay alive and unchanged until
  // the last string is read.
  std::vector<unsigned char> data(size);
  // A size of 0 means there is no version information; the test then fails before the empty buffer
  // is used.
  if (!Check(size != 0 && GetFileVersionInfoW(context.dllPath.c_str(), 0, size, data.data()),
             "read the version resource")) {
    return;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
  // Each DWORD holds two 16-bit parts: 0x00010000 is 1.0 and 7 is 0.7, together 1.0.0.7.
  Check(fixed && fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 7 &&
            fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 7,
        "file and product version 1.0.0.7");
  Check(fixed && fixed->dwFileOS == VOS__WINDOWS32 && fixed->dwFileType == VFT_DLL && fixed->dwFileFlags == 0,
        "32-bit Windows DLL without file flags",
        fixed ? Hex(fixed->dwFileOS) + " " + Hex(fixed->dwFileType) + " " + Hex(fixed->dwFileFlags) : "");
  WORD* translation = nullptr;
  VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length);
  // The length is in bytes, so 4 means exactly one pair of language and code page. The same two
  // numbers form the 040904B0 in the string paths below.
  Check(translation && length == 4 && translation[0] == 0x0409 && translation[1] == 0x04B0,
        "translation US English, Unicode");

  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } strings[] = {
      {L"ProductName", L"Tessarine"},
      {L"FileVersion", L"1.00.0007"},
      {L"ProductVersion", L"1.00.0007"},
      {L"InternalName", L"TessarineDll"},
      {L"OriginalFilename", L"TessarineDll.dll"},
      {L"OLESelfRegister", L""},
  };
  for (const auto& s : strings) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + s.name;
    wchar_t* value = nullptr;
    UINT chars = 0;
    const BOOL found = VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars);
    // A missing entry gets a text of its own because OLESelfRegister is expected to exist with an
    // empty value; an empty string for both would hide its absence.
    const std::wstring text = found && value ? std::wstring(value) : L"<missing>";
    Check(found && text == s.value, "version string " + Show(s.name) + " = \"" + Show(s.value) + "\"", Show(text));
  }
}

}  // namespace comtest
