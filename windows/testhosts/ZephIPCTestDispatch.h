// A plain automation object for the running-object-table and IPC tests, as an
// outside program would publish it: methods by name, no type information.
//   Add(a, b)  -> a + b (integers)
//   Echo(x)    -> x (any VARIANT)
//   Twice(r)   -> doubles a by-reference integer in place, or appends "!" to a
//                 by-reference string in place; answers the number of
//                 arguments
// Reference counted from 1; Release answers the new count.
#pragma once

#include <oaidl.h>
#include <oleauto.h>
#include <windows.h>

#include <cwchar>

// Serves late-bound callers in two steps: GetIDsOfNames turns a method name into a number, and
// Invoke switches on that number and checks the argument types itself. Results go to the optional
// result VARIANT, while by-reference arguments are changed in the caller's own storage. The
// creator holds the first reference and gives it up through Release, which destroys the object at
// zero.
class ZephIPCTestDispatch final : public IDispatch {
 public:
  enum : DISPID { kAdd = 1, kEcho = 2, kTwice = 3 };

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_count)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because m_count no longer exists once the object has deleted
    // itself.
    const LONG count = InterlockedDecrement(&m_count);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // One name per call, so named arguments are refused; matching is case-sensitive, and "add"
    // ends in DISP_E_UNKNOWNNAME.
    if (!names || !ids || count != 1) return E_INVALIDARG;
    static const struct {
      const wchar_t* name;
      DISPID id;
    } kMethods[] = {{L"Add", kAdd}, {L"Echo", kEcho}, {L"Twice", kTwice}};
    for (const auto& method : kMethods) {
      if (std::wcscmp(names[0], method.name) == 0) {
        ids[0] = method.id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (!params) return E_POINTER;
    switch (id) {
      case kAdd:
        // Types must match exactly: nothing is coerced, so a VT_I2 or a by-reference integer is a
        // mismatch.
        if (params->cArgs != 2 || V_VT(&params->rgvarg[0]) != VT_I4 || V_VT(&params->rgvarg[1]) != VT_I4) {
          return DISP_E_TYPEMISMATCH;
        }
        if (result) {
          V_VT(result) = VT_I4;
          V_I4(result) = V_I4(&params->rgvarg[0]) + V_I4(&params->rgvarg[1]);
        }
        return S_OK;
      case kEcho:
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // VariantCopy clears its destination first, so the caller must pass an initialised
        // VARIANT; strings are duplicated, not shared.
        return result ? VariantCopy(result, &params->rgvarg[0]) : S_OK;
      case kTwice:
        for (UINT i = 0; i < params->cArgs; ++i) {
          VARIANT& argument = params->rgvarg[i];
          if (V_VT(&argument) == (VT_I4 | VT_BYREF)) {
            *V_I4REF(&argument) *= 2;
          } else if (V_VT(&argument) == (VT_BSTR | VT_BYREF)) {
            BSTR old = *V_BSTRREF(&argument);
            // A null BSTR has length 0 and becomes "!"; "ab" has length 2, so three characters are
            // allocated and the mark lands at index 2.
            const UINT length = SysStringLen(old);
            BSTR changed = SysAllocStringLen(nullptr, length + 1);
            // Allocating before freeing leaves the caller's string intact on failure, though
            // arguments handled earlier in the loop stay changed.
            if (!changed) return E_OUTOFMEMORY;
            if (length) std::wmemcpy(changed, old, length);
            changed[length] = L'!';
            SysFreeString(old);
            *V_BSTRREF(&argument) = changed;
          }
        }
        if (result) {
          V_VT(result) = VT_I4;
          V_I4(result) = static_cast<LONG>(params->cArgs);
        }
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  // Private, so outside code can neither delete the object nor place it on the stack.
  ~ZephIPCTestDispatch() = default;
  volatile LONG m_count = 1;
};
