/*
 * Lets one class serve as either end of a COM automation call. A server object answers IDispatch:
 * GetIDsOfNames asks GetMethodByName for a member pointer and numbers it, and the IDispatch form
 * of Invoke turns that number back into a call with converted arguments. A client proxy holds
 * another object's IDispatch in m_remote, and its Invoke by name runs the same two steps against
 * that remote. SetUID publishes or withdraws a server object; the reference count, which starts at
 * 1, decides when either kind is deleted.
 */
#include "ZephPluginIPCObject.h"

#include <objbase.h>
#include <oleauto.h>

#include <new>
#include <vector>

#include "ZephPluginGUID.h"
#include "ZephPluginList.h"
#include "ZephPluginPeerGone.h"
#include "ZephPluginStringMapV.h"

namespace {

constexpr LCID kLocale = LOCALE_SYSTEM_DEFAULT;  // 0x800
constexpr int kMethodBuckets = 16;

// The cell of a by-reference argument and the string in it, which belong to
// the caller of the conversion.
void FreeArgument(VARIANT& argument) {
  // VariantClear does not free what a VT_BYREF variant points at, so this is done by hand: the
  // string first, while the cell can still be read, then the cell itself.
  if (V_VT(&argument) & VT_BYREF) {
    void* cell = V_BYREF(&argument);
    if (cell && (V_VT(&argument) & ~VT_BYREF) == VT_BSTR) SysFreeString(*static_cast<BSTR*>(cell));
    CoTaskMemFree(cell);
    V_VT(&argument) = VT_EMPTY;
    return;
  }
  VariantClear(&argument);
}

}  // namespace

ZephPluginIPCObject::ZephPluginIPCObject() : ZephPluginIPCObject(nullptr) {}

ZephPluginIPCObject::ZephPluginIPCObject(IDispatch* remote)
    : m_refCount(1),
      m_cookie(0),
      m_remote(remote),
      m_methodCache(new ZephPluginStringMapV(kMethodBuckets)),
      m_methods(new ZephPluginList(0)) {
  // The proxy takes its own reference, so the caller may release the one it passed in, as
  // QueryIPCObject does.
  if (m_remote) m_remote->AddRef();
}

ZephPluginIPCObject::~ZephPluginIPCObject() {
  if (m_remote) m_remote->Release();
  for (int i = 0; i < m_methods->GetSize(); ++i) delete static_cast<Method*>(m_methods->GetAt(i));
  delete m_methods;
  delete m_methodCache;
}

HRESULT STDMETHODCALLTYPE ZephPluginIPCObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE ZephPluginIPCObject::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG STDMETHODCALLTYPE ZephPluginIPCObject::Release() {
  // The new count is kept in a local because m_refCount is gone once the object has deleted
  // itself.
  const LONG count = InterlockedDecrement(&m_refCount);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ZephPluginIPCObject::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginIPCObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZephPluginIPCObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                             DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  try {
    for (UINT i = 0; i < count; ++i) {
      const ZephPluginString name(names[i]);
      void* cached = nullptr;
      // Ids are list indexes stored as pointers, so index 0 is cached as a null pointer; a hit is
      // known by the return value of Get, not by the pointer.
      if (m_methodCache->Get(name, cached)) {
        ids[i] = static_cast<DISPID>(reinterpret_cast<INT_PTR>(cached));
        continue;
      }
      Method method = nullptr;
      const HRESULT hr = GetMethodByName(name, method);
      if (FAILED(hr)) return hr;
      auto* stored = new (std::nothrow) Method(method);
      if (!stored) return E_OUTOFMEMORY;
      const int index = m_methods->GetSize();
      m_methods->AddTail(stored);
      // Whether AddTail worked is read from the size: unless the list grew by one it does not hold
      // the method, which is then freed here.
      if (m_methods->GetSize() != index + 1) {
        delete stored;
        return E_OUTOFMEMORY;
      }
      // Cached only once the list holds the method, so a cached id has an entry behind it. The
      // first new name gets 0, the next 1, and entries stay until the destructor, which keeps ids
      // stable.
      m_methodCache->Put(name, reinterpret_cast<void*>(static_cast<INT_PTR>(index)));
      ids[i] = index;
    }
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZephPluginIPCObject::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                                      VARIANT* result, EXCEPINFO*, UINT*) {
  if (!params) return E_POINTER;
  auto* method = static_cast<Method*>(m_methods->GetAt(static_cast<int>(id)));
  if (id < 0 || !method || !*method) return E_POINTER;
  try {
    ZephPluginVariantList args;
    for (UINT i = 0; i < params->cArgs; ++i) {
      ZephPluginVariant argument;
      argument.BuildFromMSVariant(params->rgvarg ? &params->rgvarg[i] : nullptr);
      args.AddTail(argument);
    }
    ZephPluginVariant answer;
    HRESULT hr = (this->**method)(args, answer);
    // A failed method leaves `result` unwritten, and an answer that cannot be converted turns the
    // method's success into that failure.
    if (SUCCEEDED(hr) && result) {
      const HRESULT converted = answer.ConvertToMSVariant(result);
      if (FAILED(converted)) hr = converted;
    }
    return hr;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT ZephPluginIPCObject::Invoke(const ZephPluginString& method, ZephPluginVariantList& args,
                                    ZephPluginVariant& result, bool) {
  if (!m_remote) return E_FAIL;
  try {
    LPOLESTR name = const_cast<LPOLESTR>(method.GetWideCharPtr());
    DISPID id = DISPID_UNKNOWN;
    // A name the remote does not know is E_FAIL; a remote that is gone says so.
    const HRESULT found = m_remote->GetIDsOfNames(IID_NULL, &name, 1, kLocale, &id);
    if (FAILED(found)) return ZephPluginPeerGone(found) ? found : E_FAIL;

    const int count = args.GetSize();
    std::vector<VARIANT> arguments(static_cast<size_t>(count));
    for (VARIANT& argument : arguments) VariantInit(&argument);
    // A value that cannot travel goes as an empty argument.
    for (int i = 0; i < count; ++i) {
      if (FAILED(args.GetAt(i).ConvertToMSVariant(&arguments[static_cast<size_t>(i)]))) {
        V_VT(&arguments[static_cast<size_t>(i)]) = VT_EMPTY;
      }
    }
    DISPPARAMS params{};
    params.rgvarg = count > 0 ? arguments.data() : nullptr;
    params.cArgs = static_cast<UINT>(count);
    VARIANT answer;
    VariantInit(&answer);
    const HRESULT hr =
        m_remote->Invoke(id, IID_NULL, kLocale, DISPATCH_METHOD, &params, &answer, nullptr, nullptr);
    // By-reference arguments are read back only after a successful call; the others, and on
    // failure all of them, stay as the caller passed them.
    if (SUCCEEDED(hr)) {
      result.BuildFromMSVariant(&answer);
      for (int i = 0; i < count; ++i) {
        if (!args.GetAt(i).IsRef()) continue;
        ZephPluginVariant changed;
        changed.BuildFromMSVariant(&arguments[static_cast<size_t>(i)]);
        args.SetAt(i, changed);
      }
    }
    for (VARIANT& argument : arguments) FreeArgument(argument);
    VariantClear(&answer);
    return hr;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT ZephPluginIPCObject::GetUID(ZephPluginString& out) {
  if (m_id.IsEmpty()) return E_FAIL;
  out = m_id;
  return S_OK;
}

HRESULT ZephPluginIPCObject::GetMethodByName(const ZephPluginString&, Method&) { return E_NOTIMPL; }

HRESULT ZephPluginIPCObject::SetUID(const ZephPluginString& id) {
  // A proxy is never published. Otherwise a filled id publishes an object that has no cookie, and
  // an empty id withdraws one that has; the two other combinations fail at the end.
  if (m_remote) return E_FAIL;
  if (!id.IsEmpty() && m_cookie == 0) {
    GUID guid{};
    if (FAILED(ZephPluginGUID::FromString(id, guid))) return E_FAIL;
    DWORD cookie = 0;
    const HRESULT hr =
        RegisterActiveObject(static_cast<IDispatch*>(this), guid, ACTIVEOBJECT_STRONG, &cookie);
    if (SUCCEEDED(hr)) {
      m_cookie = cookie;
      m_id = id;
    }
    return hr;
  }
  if (id.IsEmpty() && m_cookie != 0) {
    // Clients of other apartments that still hold the object are cut off
    // first: its stub goes now, waiting for no call in progress, instead of
    // staying, queued calls and all, until the apartment's COM ends.
    CoDisconnectObject(static_cast<IDispatch*>(this), 0);
    const HRESULT hr = RevokeActiveObject(m_cookie, nullptr);
    // Cookie and id are cleared only when the revocation worked, so after a failed one the object
    // still counts as published.
    if (SUCCEEDED(hr)) {
      m_cookie = 0;
      m_id.Empty();
    }
    return hr;
  }
  return E_FAIL;
}
