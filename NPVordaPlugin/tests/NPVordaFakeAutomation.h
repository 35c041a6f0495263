// An automation object of the "viewer" for the script bridge tests, with type
// information of its own: the members below, as a type library would list
// them, and a record of what reached it.
//   Sum(a, b)       method, returns a + b (VT_I4)
//   Flag(b)         method, records the VARIANT it got
//   TakeElement(o)  method, asks the object for its window and element id
//   Self()          method, returns this object (VT_DISPATCH)
//   Nothing()       method, returns nothing
//   Name            property get and put (VT_BSTR)
//   Big             property get (VT_I8)
//   Only            listed only as a method
//   Hidden          method with a function flag set (not listed)
//   Pair            property put with two parameters (not listed)
#pragma once

// windows.h comes first: the COM headers rely on its types.
// clang-format off
#include <windows.h>
// clang-format on
#include <mshtml.h>
#include <oaidl.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace npfake {

// One object plays both the automation object and its own type information, under a single
// reference count. Names and descriptions come from kMembers, while Invoke switches on the ids by
// hand, so a new callable member needs a row there and a case here. Tests read the public fields
// afterwards to see what arrived.
class Automation final : public IDispatch, public ITypeInfo {
 public:
  // One row becomes one FUNCDESC; params is the declared count, which Invoke does not consult.
  struct Member {
    const wchar_t* name;
    MEMBERID id;
    INVOKEKIND kind;
    SHORT params;
    WORD flags;
  };
  // Rows are functions, not names: the get and the put of Name are two rows sharing id 6, so
  // eleven rows cover ids 1 to 10.
  static constexpr Member kMembers[] = {
      {L"Sum", 1, INVOKE_FUNC, 2, 0},          {L"Flag", 2, INVOKE_FUNC, 1, 0},
      {L"TakeElement", 3, INVOKE_FUNC, 1, 0},  {L"Self", 4, INVOKE_FUNC, 0, 0},
      {L"Nothing", 5, INVOKE_FUNC, 0, 0},      {L"Name", 6, INVOKE_PROPERTYGET, 0, 0},
      {L"Name", 6, INVOKE_PROPERTYPUT, 1, 0},  {L"Big", 7, INVOKE_PROPERTYGET, 0, 0},
      {L"Only", 8, INVOKE_FUNC, 0, 0},         {L"Hidden", 9, INVOKE_FUNC, 0, FUNCFLAG_FHIDDEN},
      {L"Pair", 10, INVOKE_PROPERTYPUT, 2, 0},
  };

  // Starts at 1 for the test that made the object. Release only counts and does not delete, so a
  // test can compare the count before and after to find a leaked reference.
  LONG refs = 1;
  std::wstring name = L"initial";
  // Owned copies, cleared by the destructor.
  std::vector<VARIANT> flags;
  HWND elementWindow = nullptr;
  std::wstring elementId;
  // Stays E_FAIL when TakeElement's argument offers no IOleWindow, so a test can tell that from a
  // GetWindow that succeeded.
  HRESULT elementWindowResult = E_FAIL;
  // Calls that reached Invoke.
  int invokes = 0;

  ~Automation() {
    for (VARIANT& value : flags) VariantClear(&value);
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // ITypeInfo is not offered here; it is reached only through GetTypeInfo.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  // Plain arithmetic, not interlocked: the counts hold only while one thread at a time uses the
  // object.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (index != 0) return DISP_E_BADINDEX;
    *info = this;
    // The type information shares the object's count, so refs returns to its old value only after
    // the caller releases the ITypeInfo as well.
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    for (const Member& member : kMembers) {
      // Only the first name is looked up, ignoring case: "sum" and "Sum" both give 1. For Name the
      // first row wins, which does no harm as both rows carry id 6.
      if (_wcsicmp(member.name, names[0]) == 0) {
        ids[0] = member.id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (result) VariantInit(result);
    // Counted before the arguments are checked, so refused calls and unknown ids count too.
    ++invokes;
    switch (id) {
      case 1:
        // Both arguments must arrive as VT_I4; a number passed as a double is refused, which shows
        // how the bridge converts script numbers.
        if (params->cArgs != 2 || params->rgvarg[0].vt != VT_I4 || params->rgvarg[1].vt != VT_I4) {
          return DISP_E_TYPEMISMATCH;
        }
        // rgvarg[1] is the first script argument.
        result->vt = VT_I4;
        // The order of the arguments shows in the result: Sum(1, 2) arrives as rgvarg[1] = 1 and
        // rgvarg[0] = 2 and gives 12, where swapped arguments would give 21.
        result->lVal = params->rgvarg[1].lVal * 10 + params->rgvarg[0].lVal;
        return S_OK;
      case 2: {
        VARIANT copy;
        VariantInit(&copy);
        // VariantCopy duplicates a string or adds a reference to an object, so the record outlives
        // the call. The vector takes over that ownership, which is why copy itself is not cleared.
        VariantCopy(&copy, &params->rgvarg[0]);
        flags.push_back(copy);
        return S_OK;
      }
      case 3: {
        if (params->cArgs != 1 || params->rgvarg[0].vt != VT_DISPATCH || !params->rgvarg[0].pdispVal) {
          return DISP_E_TYPEMISMATCH;
        }
        // The two interfaces are asked for independently, and the call succeeds even when the
        // object has neither; the recorded fields tell which one answered.
        IOleWindow* window = nullptr;
        if (SUCCEEDED(params->rgvarg[0].pdispVal->QueryInterface(IID_IOleWindow,
                                                                 reinterpret_cast<void**>(&window)))) {
          elementWindowResult = window->GetWindow(&elementWindow);
          window->Release();
        }
        IHTMLElement* element = nullptr;
        if (SUCCEEDED(params->rgvarg[0].pdispVal->QueryInterface(IID_IHTMLElement,
                                                                 reinterpret_cast<void**>(&element)))) {
          BSTR text = nullptr;
          // A null BSTR is a valid empty string in COM, but std::wstring cannot be assigned from
          // null.
          if (SUCCEEDED(element->get_id(&text))) elementId = text ? text : L"";
          SysFreeString(text);
          element->Release();
        }
        return S_OK;
      }
      case 4:
        result->vt = VT_DISPATCH;
        result->pdispVal = this;
        // This reference belongs to the result; clearing that VARIANT drops it.
        AddRef();
        return S_OK;
      case 5:
        return S_OK;
      case 6:
        // A put must carry its value as the single argument, named DISPID_PROPERTYPUT, as
        // IDispatch requires. Any other kind of call falls through to the get.
        if (kind & DISPATCH_PROPERTYPUT) {
          if (params->cArgs != 1 || params->cNamedArgs != 1 ||
              params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || params->rgvarg[0].vt != VT_BSTR) {
            return DISP_E_TYPEMISMATCH;
          }
          name = params->rgvarg[0].bstrVal;
          return S_OK;
        }
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(name.c_str());
        return S_OK;
      case 7:
        result->vt = VT_I8;
        // Needs more than 32 bits: the value is 4886718345, and a bridge that cut it to 32 bits
        // would show 591751049.
        result->llVal = 0x123456789LL;
        return S_OK;
      // Ids 8 to 10 (Only, Hidden, Pair) end here: they exist for the listing and cannot be
      // called.
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // ITypeInfo: what the bridge reads.
  HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** attributes) override {
    auto* made = new TYPEATTR{};
    made->typekind = TKIND_DISPATCH;
    // Hidden and Pair are counted as well; leaving them out is up to the reader of the
    // descriptions.
    made->cFuncs = sizeof(kMembers) / sizeof(kMembers[0]);
    *attributes = made;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** description) override {
    if (index >= sizeof(kMembers) / sizeof(kMembers[0])) return TYPE_E_ELEMENTNOTFOUND;
    // The index is a row position, not a member id: index 0 gives id 1, and indexes 5 and 6 both
    // give id 6.
    const Member& member = kMembers[index];
    auto* made = new FUNCDESC{};
    made->memid = member.id;
    made->invkind = member.kind;
    made->funckind = FUNC_DISPATCH;
    made->cParams = member.params;
    made->wFuncFlags = member.flags;
    // The parameter entries are zeroed, so they carry a count but no types. ReleaseFuncDesc frees
    // the array together with the description.
    made->lprgelemdescParam = member.params ? new ELEMDESC[member.params]{} : nullptr;
    *description = made;
    return S_OK;
  }
  void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }
  void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* description) override {
    delete[] description->lprgelemdescParam;
    delete description;
  }
  HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* context,
                                             BSTR* file) override {
    if (doc) *doc = nullptr;
    if (context) *context = 0;
    if (file) *file = nullptr;
    // MEMBERID_NIL asks for the name of the type itself. In this method name is the out parameter
    // and hides the field.
    if (id == MEMBERID_NIL) {
      *name = SysAllocString(L"IFakeViewerObject");
      return S_OK;
    }
    for (const Member& member : kMembers) {
      if (member.id == id) {
        *name = SysAllocString(member.name);
        return S_OK;
      }
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNames(MEMBERID, BSTR*, UINT, UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT, HREFTYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT, INT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR*, UINT, MEMBERID*) override { return E_NOTIMPL; }
  // The type information's own Invoke refuses, so calls get through only by IDispatch::Invoke,
  // where they are counted.
  HRESULT STDMETHODCALLTYPE Invoke(PVOID, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib**, UINT*) override { return E_NOTIMPL; }
  void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}
};

}  // namespace npfake
