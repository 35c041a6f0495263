/*
 * Wraps an entry in the system's table of active COM objects, in one of two roles. Create from an
 * object registers it under a new GUID and keeps the cookie; Create from an id looks the object up
 * and keeps an IDispatch reference. Only a handle of the second kind can Invoke, and the
 * destructor undoes whichever step was taken.
 */
#include "ZephPluginROTObject.h"

#include <objbase.h>
#include <oleauto.h>

#include <new>

#include "ZephPluginGUID.h"
#include "ZephPluginPeerGone.h"
#include "ZephPluginUnique.h"

namespace {
constexpr LCID kLocale = LOCALE_SYSTEM_DEFAULT;  // 0x800
}

HRESULT ZephPluginROTObject::Create(IUnknown* object, ZephPluginROTObject*& out) {
  if (!object) return E_FAIL;
  const GUID guid = ZephPluginGUID::Generate();
  ZephPluginString id;
  ZephPluginGUID::ToString(guid, id);
  DWORD cookie = 0;
  // A strong registration holds its own reference, so the object stays alive until the cookie is
  // revoked.
  const HRESULT hr = RegisterActiveObject(object, guid, ACTIVEOBJECT_STRONG, &cookie);
  if (FAILED(hr)) return hr;
  auto* handle = new (std::nothrow) ZephPluginROTObject(id, cookie);
  if (!handle) {
    // Without a handle nobody would know the cookie, so the registration is taken back at once.
    RevokeActiveObject(cookie, nullptr);
    return E_OUTOFMEMORY;
  }
  out = handle;
  return hr;
}

HRESULT ZephPluginROTObject::Create(const ZephPluginString& id, ZephPluginROTObject*& out) {
  CLSID clsid{};
  if (FAILED(CLSIDFromString(id.GetWideCharPtr(), &clsid))) return E_FAIL;
  ZephPluginComPtr<IUnknown> active;
  if (FAILED(GetActiveObject(clsid, nullptr, active.put())) || !active.get()) return E_FAIL;
  IDispatch* dispatch = nullptr;
  if (FAILED(active->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch) {
    return E_FAIL;
  }
  // The reference from QueryInterface passes to the handle, whose destructor releases it. If there
  // is no handle, it is released here.
  auto* handle = new (std::nothrow) ZephPluginROTObject(id, dispatch);
  if (!handle) {
    dispatch->Release();
    return E_FAIL;
  }
  out = handle;
  return S_OK;
}

ZephPluginROTObject::ZephPluginROTObject(const ZephPluginString& id, unsigned long cookie)
    : m_id(id), m_cookie(cookie), m_object(nullptr) {}

ZephPluginROTObject::ZephPluginROTObject(const ZephPluginString& id, IDispatch* object)
    : m_id(id), m_cookie(0), m_object(object) {}

ZephPluginROTObject::~ZephPluginROTObject() {
  // Each constructor sets one of these fields and leaves the other at null or 0, which marks the
  // step that has nothing to undo.
  if (m_object) m_object->Release();
  if (m_cookie) RevokeActiveObject(m_cookie, nullptr);
}

HRESULT ZephPluginROTObject::GetID(ZephPluginString& out) {
  out = m_id;
  return S_OK;
}

HRESULT ZephPluginROTObject::Invoke(const ZephPluginString& method, unsigned short flags, DISPPARAMS* params,
                                    VARIANT* result) {
  if (!m_object) return E_FAIL;
  // The peer may call back meanwhile, and its caller may destroy this handle:
  // the call keeps its own reference and touches nothing of the handle after.
  IDispatch* object = m_object;
  object->AddRef();
  LPOLESTR name = const_cast<LPOLESTR>(method.GetWideCharPtr());
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, kLocale, &id);
  // A name the object does not know is E_FAIL; a peer that is gone says so.
  if (FAILED(hr)) {
    hr = ZephPluginPeerGone(hr) ? hr : E_FAIL;
  } else {
    hr = object->Invoke(id, IID_NULL, kLocale, flags, params, result, nullptr, nullptr);
  }
  object->Release();
  return hr;
}
