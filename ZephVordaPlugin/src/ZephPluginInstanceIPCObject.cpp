/*
 * Offers the plug-in's functions to the viewer as a COM automation object with a fixed table of
 * names instead of a type library. A caller turns a name into an id with GetIDsOfNames and passes
 * it to Invoke, which refuses unknown ids and hands the rest to Dispatch. Dispatch checks the
 * argument types, converts the values and forwards them to the ZephPluginInstance in m_instance.
 * While that pointer is null, calls fail with E_POINTER, apart from kModifyProperty, which is
 * accepted regardless.
 */
#include "ZephPluginInstanceIPCObject.h"

#include <oleauto.h>

#include <cwchar>

#include "ZephPluginInstance.h"
#include "ZephPluginMemoryBuffer.h"

namespace {

struct Method {
  const wchar_t* name;
  DISPID id;
};

// Both the name lookup and IsKnown read this table, so a new method needs an entry here as well as
// a case in Dispatch.
constexpr Method kMethods[] = {
    {L"IPC_Installer_RequestMSI", ZephPluginInstanceIPCObject::kInstallerRequestMSI},
    {L"IPC_Installer_DisplayError", ZephPluginInstanceIPCObject::kInstallerDisplayError},
    {L"IPC_Process_GetWindowHandle", ZephPluginInstanceIPCObject::kGetWindowHandle},
    {L"IPC_Process_GetEventListenersCount", ZephPluginInstanceIPCObject::kGetEventListenersCount},
    {L"IPC_Process_SetQ2IID", ZephPluginInstanceIPCObject::kSetQ2IID},
    {L"IPC_Process_QueryProperty", ZephPluginInstanceIPCObject::kQueryProperty},
    {L"IPC_Process_StartAnimation", ZephPluginInstanceIPCObject::kStartAnimation},
    {L"IPC_Process_StopAnimation", ZephPluginInstanceIPCObject::kStopAnimation},
    {L"IPC_Process_HttpRequest", ZephPluginInstanceIPCObject::kHttpRequest},
    {L"IPC_Process_ThrowEvent", ZephPluginInstanceIPCObject::kThrowEvent},
    {L"IPC_Process_DisplayError", ZephPluginInstanceIPCObject::kDisplayError},
    {L"IPC_Process_ModifyProperty", ZephPluginInstanceIPCObject::kModifyProperty},
    {L"IPC_Process_GetCookieFromPluginSession", ZephPluginInstanceIPCObject::kGetCookieFromPluginSession},
};

bool IsKnown(DISPID id) {
  for (const Method& method : kMethods) {
    if (method.id == id) return true;
  }
  return false;
}

// The argument count and every argument's type match exactly.
bool Matches(const DISPPARAMS* params, std::initializer_list<VARTYPE> types) {
  // Nothing is coerced: a VT_BSTR | VT_BYREF argument does not pass for VT_BSTR. The types are
  // listed in the order of rgvarg, which holds the caller's last argument first.
  if (params->cArgs != types.size()) return false;
  // A call without arguments may leave rgvarg null; with a non-zero count it must point at the
  // array.
  if (types.size() && !params->rgvarg) return false;
  UINT i = 0;
  for (VARTYPE type : types) {
    if (V_VT(&params->rgvarg[i++]) != type) return false;
  }
  return true;
}

// Uses the BSTR's stored length rather than searching for a terminator; a null BSTR, which
// automation treats as an empty string, gives an empty text.
ZephPluginString Text(const VARIANT& value) {
  BSTR text = V_BSTR(&value);
  return text ? ZephPluginString(text, static_cast<int>(SysStringLen(text))) : ZephPluginString();
}

}  // namespace

// The count starts at 1: whoever creates the object holds the first reference and must release it.
ZephPluginInstanceIPCObject::ZephPluginInstanceIPCObject() : m_count(1), m_instance(nullptr) {}

ZephPluginInstanceIPCObject::~ZephPluginInstanceIPCObject() = default;

HRESULT STDMETHODCALLTYPE ZephPluginInstanceIPCObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE ZephPluginInstanceIPCObject::AddRef() { return ++m_count; }

ULONG STDMETHODCALLTYPE ZephPluginInstanceIPCObject::Release() {
  // The count is kept in a local because the member no longer exists after the delete.
  const ULONG count = --m_count;
  if (count == 0) delete this;
  return count;
}

HRESULT STDMETHODCALLTYPE ZephPluginInstanceIPCObject::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginInstanceIPCObject::GetTypeInfo(UINT, LCID, ITypeInfo**) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZephPluginInstanceIPCObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count,
                                                                     LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = 0;
    bool found = false;
    for (const Method& method : kMethods) {
      // Names must match in case too, and a null entry counts as unknown.
      if (names[i] && std::wcscmp(names[i], method.name) == 0) {
        ids[i] = method.id;
        found = true;
        break;
      }
    }
    // Stops at the first unknown name: its id is 0, and the entries after it are left untouched.
    if (!found) return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZephPluginInstanceIPCObject::Invoke(DISPID id, REFIID, LCID, WORD,
                                                              DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                                              UINT*) {
  if (!params || !IsKnown(id)) return E_UNEXPECTED;
  // A C++ exception must not cross the COM boundary into the caller, so whatever Dispatch throws
  // becomes E_FAIL.
  try {
    return Dispatch(id, params, result);
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT ZephPluginInstanceIPCObject::Dispatch(DISPID id, DISPPARAMS* params, VARIANT* result) {
  // Comes before the check of m_instance and ignores the arguments, so this call succeeds even
  // when no instance is set.
  if (id == kModifyProperty) return S_OK;
  ZephPluginInstance* instance = m_instance;
  if (!instance) return E_POINTER;
  // Arguments are in reverse order: args[0] is the last one the caller wrote.
  VARIANT* args = params->rgvarg;
  switch (id) {
    case kInstallerRequestMSI: {
      // The second entry is an output: a pointer to the caller's BSTR, which must not be null as
      // it is replaced below.
      if (!Matches(params, {VT_BSTR, VT_BSTR | VT_BYREF}) || !V_BSTRREF(&args[1])) return E_POINTER;
      ZephPluginString path;
      const HRESULT hr = instance->ProcessInstallerRequestMSI(Text(args[0]), path);
      if (FAILED(hr)) return hr;
      // Frees the string the caller passed in and stores the new one in its place; if memory runs
      // out, the old string stays.
      if (!SysReAllocStringLen(V_BSTRREF(&args[1]), path.GetWideCharPtr(),
                               static_cast<UINT>(path.GetLength()))) {
        return E_OUTOFMEMORY;
      }
      return hr;
    }
    case kInstallerDisplayError:
      if (!Matches(params, {VT_BSTR})) return E_POINTER;
      return instance->ProcessInstallerDisplayError(Text(args[0]));
    case kGetWindowHandle:
      if (!Matches(params, {VT_I8 | VT_BYREF}) || !V_I8REF(&args[0])) return E_POINTER;
      *V_I8REF(&args[0]) = reinterpret_cast<LONGLONG>(instance->ProcessGetWindowHandle());
      return S_OK;
    case kGetEventListenersCount: {
      if (!Matches(params, {VT_I4 | VT_BYREF}) || !V_I4REF(&args[0])) return E_POINTER;
      int count = 0;
      const HRESULT hr = instance->ProcessGetEventListenersCount(count);
      // The caller's variable is written on success alone and otherwise keeps its value.
      if (SUCCEEDED(hr)) *V_I4REF(&args[0]) = count;
      return hr;
    }
    case kSetQ2IID:
      if (!Matches(params, {VT_BSTR})) return E_POINTER;
      return instance->ProcessConnect(Text(args[0]));
    case kQueryProperty: {
      // In the caller's order this is the number, then the string to fill, then the text, hence
      // the number at args[2].
      if (!Matches(params, {VT_BSTR, VT_BSTR | VT_BYREF, VT_UI4}) || !V_BSTRREF(&args[1])) return E_POINTER;
      ZephPluginString value;
      const HRESULT hr = instance->ProcessQueryProperty(Text(args[0]), V_UI4(&args[2]), value);
      if (FAILED(hr)) return hr;
      if (!SysReAllocStringLen(V_BSTRREF(&args[1]), value.GetWideCharPtr(),
                               static_cast<UINT>(value.GetLength()))) {
        return E_OUTOFMEMORY;
      }
      return S_OK;
    }
    case kStartAnimation:
      if (!Matches(params, {VT_BSTR})) return E_POINTER;
      return instance->ProcessStartAnimation(Text(args[0]));
    case kStopAnimation:
      if (!Matches(params, {VT_BSTR})) return E_POINTER;
      return instance->ProcessStopAnimation(Text(args[0]));
    case kHttpRequest: {
      if (!Matches(params, {VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_DISPATCH})) return E_POINTER;
      // The body is raw bytes carried in a BSTR, so its length is taken in bytes: a body of 5
      // bytes has a SysStringByteLen of 5 but a SysStringLen of 2. A null BSTR means no body, with
      // length 0.
      BSTR body = V_BSTR(&args[3]);
      return instance->ProcessHttpRequest(Text(args[0]), Text(args[1]), Text(args[2]),
                                          reinterpret_cast<const unsigned char*>(body),
                                          body ? SysStringByteLen(body) : 0, V_DISPATCH(&args[4]));
    }
    case kThrowEvent:
      // The two objects are passed on as borrowed pointers and may be null; no reference is added
      // here.
      if (!Matches(params, {VT_BSTR, VT_BSTR, VT_DISPATCH, VT_DISPATCH})) return E_POINTER;
      return instance->ProcessThrowEvent(Text(args[0]), Text(args[1]), V_DISPATCH(&args[2]),
                                         V_DISPATCH(&args[3]));
    case kDisplayError:
      if (!Matches(params, {VT_BSTR, VT_BSTR})) return E_POINTER;
      return instance->ProcessDisplayError(Text(args[0]), Text(args[1]));
    case kGetCookieFromPluginSession: {
      // The one method that answers through the return value, so a caller that asks for no result
      // is refused.
      if (!Matches(params, {VT_BSTR}) || !result) return E_POINTER;
      ZephPluginMemoryBuffer* cookies = nullptr;
      const HRESULT hr = instance->ProcessGetCookies(Text(args[0]), cookies);
      // A buffer may have been handed over even when it is empty or the call failed, so it is
      // deleted here too; deleting null does nothing.
      if (FAILED(hr) || !cookies || cookies->GetSize() == 0) {
        delete cookies;
        return E_POINTER;
      }
      // Copies the bytes unconverted into a BSTR, so the text inside is not UTF-16 and the caller
      // must read it by its byte length.
      BSTR bytes =
          SysAllocStringByteLen(reinterpret_cast<const char*>(cookies->GetData(false)), cookies->GetSize());
      delete cookies;
      if (!bytes) return E_OUTOFMEMORY;
      // Releases what the result held before, so the caller must pass an initialised VARIANT.
      VariantClear(result);
      V_VT(result) = VT_BSTR;
      V_BSTR(result) = bytes;
      return S_OK;
    }
    default:
      return E_UNEXPECTED;
  }
}
