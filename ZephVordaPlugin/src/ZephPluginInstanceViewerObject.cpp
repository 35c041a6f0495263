/*
 * Stands in for an object of the viewer's, so that the browser's thread does not call into the
 * viewer directly. Wrap marshals the proxy into a stream, and later calls run as closures handed
 * to CallViewer, which reach the object through the shared Remote. A call's thread may outlive its
 * caller, so closures get copies of the input and put their output in shared structures, never in
 * the caller's memory. Invoke wraps an object it gets back in the same way. The destructor passes
 * the Remote to PostToViewer to be dropped.
 */
#include "ZephPluginInstanceViewerObject.h"

#include <objbase.h>
#include <oleauto.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ZephPluginRemoteDispatch.h"

namespace {

// Whether `object` is a proxy of an object elsewhere: only proxies answer for
// the client's security themselves.
bool IsProxy(IUnknown* object) {
  IClientSecurity* security = nullptr;
  if (FAILED(object->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security))) || !security) {
    return false;
  }
  security->Release();
  return true;
}

// The mask strips the array and by-reference flags, so VT_ARRAY | VT_DISPATCH is seen as
// VT_DISPATCH. Variants and records count as well, since they can hold interface pointers.
bool IsInterface(VARTYPE type) {
  const VARTYPE base = type & VT_TYPEMASK;
  return base == VT_DISPATCH || base == VT_UNKNOWN || base == VT_VARIANT || base == VT_RECORD;
}

// The arguments of one call, copied for the call's thread: interface pointers
// (objects of the page's, in the browser's apartment) travel marshalled.
struct Arguments {
  std::vector<VARIANT> values;
  std::vector<IStream*> streams;  // one per value; null when the value is no object
  std::vector<DISPID> named;

  // Streams still present here were not unmarshalled: their marshal data holds a reference to the
  // object, which must be released before the stream itself. Unmarshal clears the slots it uses,
  // so nothing is released twice.
  ~Arguments() {
    for (IStream* stream : streams) {
      if (!stream) continue;
      CoReleaseMarshalData(stream);
      stream->Release();
    }
    for (VARIANT& value : values) VariantClear(&value);
  }
  // Copies `params`; DISP_E_TYPEMISMATCH for what cannot travel.
  HRESULT Take(const DISPPARAMS* params) {
    // No parameters at all counts as a call without arguments.
    if (!params) return S_OK;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
    if (params->cNamedArgs && !params->rgdispidNamedArgs) return E_INVALIDARG;
    values.resize(params->cArgs);
    streams.resize(params->cArgs, nullptr);
    // Done before the first copy can fail, so that the destructor finds just variants it can
    // clear.
    for (VARIANT& value : values) VariantInit(&value);
    named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
    for (UINT i = 0; i < params->cArgs; ++i) {
      const VARIANT& from = params->rgvarg[i];
      // A by-reference value points into the caller's memory, which may be gone by the time the
      // call's thread reads or writes it.
      if (V_VT(&from) & VT_BYREF) return DISP_E_TYPEMISMATCH;
      // VariantCopy would copy such an array with raw interface pointers, which must not be used
      // from another apartment.
      if ((V_VT(&from) & VT_ARRAY) && IsInterface(V_VT(&from))) return DISP_E_TYPEMISMATCH;
      if (V_VT(&from) == VT_DISPATCH || V_VT(&from) == VT_UNKNOWN) {
        IUnknown* object = V_VT(&from) == VT_DISPATCH ? V_DISPATCH(&from) : V_UNKNOWN(&from);
        V_VT(&values[i]) = V_VT(&from);
        // The type is noted now and the pointer stays null until Unmarshal fills it, so clearing
        // the value early releases nothing. An argument that was null from the start gets no
        // stream and stays null.
        V_UNKNOWN(&values[i]) = nullptr;
        if (object) {
          const IID& iid = V_VT(&from) == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
          if (FAILED(CoMarshalInterThreadInterfaceInStream(iid, object, &streams[i]))) {
            streams[i] = nullptr;
            return DISP_E_TYPEMISMATCH;
          }
        }
        continue;
      }
      // Copies strings and plain arrays in full, so the call does not depend on the caller's
      // values.
      const HRESULT hr = VariantCopy(&values[i], const_cast<VARIANT*>(&from));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  // On the call's thread: the objects as this apartment reaches them.
  HRESULT Unmarshal() {
    for (size_t i = 0; i < streams.size(); ++i) {
      if (!streams[i]) continue;
      IStream* stream = streams[i];
      // Cleared first because CoGetInterfaceAndReleaseStream releases the stream even when it
      // fails; the destructor must not touch it again.
      streams[i] = nullptr;
      void* out = nullptr;
      const IID& iid = V_VT(&values[i]) == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
      const HRESULT hr = CoGetInterfaceAndReleaseStream(stream, iid, &out);
      if (FAILED(hr)) return hr;
      // The value now owns this reference, and VariantClear in the destructor gives it back.
      V_UNKNOWN(&values[i]) = static_cast<IUnknown*>(out);
    }
    return S_OK;
  }
};

}  // namespace

// The viewer's object in the multithreaded apartment: marshalled from the
// browser's thread and unmarshalled by the first call, or reached there
// already (an object a call answered). Used only on call threads.
struct ZephPluginInstanceViewerObject::Remote : ZephPluginRemoteDispatch {};

IDispatch* ZephPluginInstanceViewerObject::Wrap(IDispatch* object,
                                                ZephPluginCommunicationLayerCOM::ViewerState* state) {
  if (!object) return nullptr;
  // Objects that are no proxies, and calls without a state, skip the wrapping: the object itself
  // is returned with a reference added. The same happens when marshalling or creating the wrapper
  // fails.
  if (state && IsProxy(object)) {
    // Allocated without throwing, so that running out of memory here is answered with null.
    auto remote = std::shared_ptr<Remote>(new (std::nothrow) Remote);
    if (!remote) return nullptr;
    remote->mtaUsage = ZephPluginCommunicationLayerCOM::HoldMTA();
    if (remote->mtaUsage &&
        SUCCEEDED(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, object, &remote->stream))) {
      auto* wrapper = new (std::nothrow) ZephPluginInstanceViewerObject(remote, state);
      if (wrapper) return wrapper;
    }
    // Nothing of the viewer's was reached in this apartment yet: the marshal
    // data's release is made here, as the proxy's own would be.
    remote->Drop();
  }
  object->AddRef();
  return object;
}

ZephPluginInstanceViewerObject::ZephPluginInstanceViewerObject(
    std::shared_ptr<Remote> remote, ZephPluginCommunicationLayerCOM::ViewerState* state)
    : m_remote(std::move(remote)), m_state(state) {
  // Keeps the state alive as long as the wrapper, as CallViewer needs it for each call; the
  // destructor gives it back once the final drop is posted.
  m_state->AddRef();
}

ZephPluginInstanceViewerObject::~ZephPluginInstanceViewerObject() {
  // The release is a call into the viewer: made on a thread of its own,
  // awaited by nobody.
  std::shared_ptr<Remote> remote = std::move(m_remote);
  ZephPluginCommunicationLayerCOM::PostToViewer(
      [remote]() -> HRESULT {
        // Drops explicitly, so that the proxy is released on this thread no matter which holder of
        // the shared pointer goes last.
        remote->Drop();
        return S_OK;
      },
      m_state);
  m_state->Release();
}

HRESULT ZephPluginInstanceViewerObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Other interfaces are refused without asking the viewer, so a caller cannot obtain a bare proxy
  // through the wrapper.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG ZephPluginInstanceViewerObject::AddRef() { return ++m_refs; }

ULONG ZephPluginInstanceViewerObject::Release() {
  const ULONG count = --m_refs;
  if (count == 0) delete this;
  return count;
}

HRESULT ZephPluginInstanceViewerObject::GetTypeInfoCount(UINT* count) {
  // Answered without a call to the viewer; whether it really describes its type shows in
  // GetTypeInfo.
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT ZephPluginInstanceViewerObject::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  // Where the viewer's type is described, asked on a call thread; the
  // description itself is read from this machine's registration, so that
  // nothing handed out is a proxy of the viewer's.
  struct Library {
    TLIBATTR attributes{};
    UINT index = 0;
  };
  // Shared with the closure, which may still write to it after this method has returned.
  auto library = std::make_shared<Library>();
  std::shared_ptr<Remote> remote = m_remote;
  const HRESULT hr = ZephPluginCommunicationLayerCOM::CallViewer(
      [remote, library, index, locale]() -> HRESULT {
        IDispatch* object = remote->Object();
        if (!object) return E_UNEXPECTED;
        ITypeInfo* described = nullptr;
        HRESULT answer = object->GetTypeInfo(index, locale, &described);
        // A success without a description becomes E_NOTIMPL, so the code below can rely on the
        // pointer.
        if (FAILED(answer) || !described) return FAILED(answer) ? answer : E_NOTIMPL;
        ITypeLib* container = nullptr;
        answer = described->GetContainingTypeLib(&container, &library->index);
        described->Release();
        if (FAILED(answer) || !container) return FAILED(answer) ? answer : E_NOTIMPL;
        TLIBATTR* attributes = nullptr;
        answer = container->GetLibAttr(&attributes);
        if (SUCCEEDED(answer) && attributes) {
          // Copied by value, since ReleaseTLibAttr frees the original.
          library->attributes = *attributes;
          container->ReleaseTLibAttr(attributes);
        }
        container->Release();
        return FAILED(answer) ? answer : S_OK;
      },
      m_state);
  if (FAILED(hr)) return hr;
  ITypeLib* local = nullptr;
  const TLIBATTR& found = library->attributes;
  // The library's GUID, version and locale find the same library in the local registry; if it is
  // not registered here, the caller gets TYPE_E_LIBNOTREGISTERED.
  if (FAILED(LoadRegTypeLib(found.guid, found.wMajorVerNum, found.wMinorVerNum, found.lcid, &local)) ||
      !local) {
    return TYPE_E_LIBNOTREGISTERED;
  }
  // The index is the type's position within its library, so it picks the same type in the local
  // copy.
  const HRESULT described = local->GetTypeInfo(library->index, info);
  local->Release();
  return described;
}

HRESULT ZephPluginInstanceViewerObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                                      DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  // The names are copied because the caller's strings need not exist any more when the call's
  // thread reads them; a null name travels as an empty string.
  auto copies = std::make_shared<std::vector<std::wstring>>();
  for (UINT i = 0; i < count; ++i) copies->emplace_back(names[i] ? names[i] : L"");
  // Starts out as DISPID_UNKNOWN, so names the viewer leaves unfilled read as unknown.
  auto found = std::make_shared<std::vector<DISPID>>(count, DISPID_UNKNOWN);
  std::shared_ptr<Remote> remote = m_remote;
  // A reference parameter must not be captured as such: the closure needs a copy of its own.
  const IID interfaceId = iid;
  const HRESULT hr = ZephPluginCommunicationLayerCOM::CallViewer(
      [remote, copies, found, interfaceId, locale]() -> HRESULT {
        IDispatch* object = remote->Object();
        if (!object) return E_UNEXPECTED;
        std::vector<LPOLESTR> pointers;
        // These point into the shared copies, which the closure keeps alive during the call.
        for (std::wstring& name : *copies) pointers.push_back(name.data());
        return object->GetIDsOfNames(interfaceId, pointers.data(), static_cast<UINT>(pointers.size()), locale,
                                     found->data());
      },
      m_state);
  // Filled also when some name is unknown (DISP_E_UNKNOWNNAME).
  if (SUCCEEDED(hr) || hr == DISP_E_UNKNOWNNAME) {
    // After other failures the caller's ids are left untouched.
    for (UINT i = 0; i < count; ++i) ids[i] = (*found)[i];
  }
  return hr;
}

HRESULT ZephPluginInstanceViewerObject::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                               DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                               UINT* argumentError) {
  auto arguments = std::make_shared<Arguments>();
  // Runs on the caller's thread, because objects have to be marshalled from the apartment they
  // belong to. If it fails, nothing has been sent to the viewer.
  const HRESULT taken = arguments->Take(params);
  if (FAILED(taken)) return taken;
  // Shared with the call's thread, which may outlive this call.
  struct Answer {
    VARIANT value;
    IDispatch* object = nullptr;  // an object the viewer answered, in the multithreaded apartment
    EXCEPINFO exception{};
    UINT argumentError = 0;
    Answer() { VariantInit(&value); }
    // Frees whatever was not handed to the caller, for instance when the answer comes after the
    // caller stopped waiting. Code below that hands something over must therefore clear it here.
    ~Answer() {
      VariantClear(&value);
      if (object) object->Release();
      SysFreeString(exception.bstrSource);
      SysFreeString(exception.bstrDescription);
      SysFreeString(exception.bstrHelpFile);
    }
  };
  auto answer = std::make_shared<Answer>();
  std::shared_ptr<Remote> remote = m_remote;
  const IID interfaceId = iid;
  const bool wantsResult = result != nullptr;
  const HRESULT hr = ZephPluginCommunicationLayerCOM::CallViewer(
      [remote, arguments, answer, id, interfaceId, locale, flags, wantsResult]() -> HRESULT {
        IDispatch* object = remote->Object();
        if (!object) return E_UNEXPECTED;
        // Rebuilds the object arguments in this apartment, where their pointers may be used.
        HRESULT unmarshalled = arguments->Unmarshal();
        if (FAILED(unmarshalled)) return unmarshalled;
        DISPPARAMS copy{arguments->values.empty() ? nullptr : arguments->values.data(),
                        arguments->named.empty() ? nullptr : arguments->named.data(),
                        static_cast<UINT>(arguments->values.size()),
                        static_cast<UINT>(arguments->named.size())};
        const HRESULT called =
            object->Invoke(id, interfaceId, locale, flags, &copy, wantsResult ? &answer->value : nullptr,
                           &answer->exception, &answer->argumentError);
        // The server may leave the error texts to be filled in later through this function. It is
        // called here, in the apartment of the call, and cleared so that it does not reach the
        // caller.
        if (answer->exception.pfnDeferredFillIn) {
          answer->exception.pfnDeferredFillIn(&answer->exception);
          answer->exception.pfnDeferredFillIn = nullptr;
        }
        // An object answered stays in this apartment, for a wrapper of its
        // own; nothing else that holds objects is handed over.
        VARIANT& value = answer->value;
        if (V_VT(&value) == VT_DISPATCH || V_VT(&value) == VT_UNKNOWN) {
          IUnknown* unknown = V_UNKNOWN(&value);
          // Takes a reference of its own before VariantClear drops the one in the value. An object
          // without IDispatch leaves answer->object null, and the caller then gets an empty
          // result.
          if (unknown) unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&answer->object));
          VariantClear(&value);
        } else if ((V_VT(&value) & VT_BYREF) || ((V_VT(&value) & VT_ARRAY) && IsInterface(V_VT(&value)))) {
          // Such values would carry pointers tied to this thread or apartment, so they are
          // replaced by an empty one.
          VariantClear(&value);
        }
        return called;
      },
      m_state);
  if (hr == DISP_E_EXCEPTION && exception) {
    *exception = answer->exception;
    // The three strings now belong to the caller; emptying the source keeps ~Answer from freeing
    // them.
    answer->exception = EXCEPINFO{};
  }
  // The copied arguments keep the caller's order, so the index of the offending one holds for the
  // caller's array too.
  if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && argumentError) {
    *argumentError = answer->argumentError;
  }
  if (FAILED(hr) || !result) return hr;
  VariantInit(result);
  if (answer->object) {
    auto returned = std::shared_ptr<Remote>(new (std::nothrow) Remote);
    if (!returned) return E_OUTOFMEMORY;
    returned->mtaUsage = ZephPluginCommunicationLayerCOM::HoldMTA();
    // The reference moves from the answer to the new Remote, which needs no stream because the
    // object is already in the multithreaded apartment.
    returned->object = answer->object;
    answer->object = nullptr;
    auto* wrapper = new (std::nothrow) ZephPluginInstanceViewerObject(returned, m_state);
    if (!wrapper) {
      // The object belongs to the multithreaded apartment, so even this clean-up is posted instead
      // of releasing it on the caller's thread.
      ZephPluginCommunicationLayerCOM::PostToViewer(
          [returned]() -> HRESULT {
            returned->Drop();
            return S_OK;
          },
          m_state);
      return E_OUTOFMEMORY;
    }
    V_VT(result) = VT_DISPATCH;
    // The caller owns the wrapper through the result and releases it by clearing the VARIANT.
    V_DISPATCH(result) = wrapper;
    return hr;
  }
  *result = answer->value;
  // The value was moved by a plain copy, so the source is reset, or ~Answer would free the string
  // or array the caller now holds.
  VariantInit(&answer->value);
  return hr;
}
