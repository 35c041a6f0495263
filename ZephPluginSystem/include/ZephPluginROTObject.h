// ZephPluginROTObject: the handle of an automation object shared between
// processes through the running object table, keyed by the braced text of a
// GUID that the two processes exchange. Either this process published the
// object under a fresh GUID (the table holds a reference until the handle is
// deleted), or it reached another process's object by its GUID (the handle
// holds one reference on its IDispatch). COM must be initialised on the
// calling thread. The caller deletes handles.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginROTObject {
 public:
  // Publishes `object` under a new GUID with a strong registration. E_FAIL for
  // a null object; otherwise the registration's result. `out` receives a new
  // handle only on success and is untouched otherwise.
  static HRESULT Create(IUnknown* object, ZephPluginROTObject*& out);
  // Reaches the object registered under the braced GUID `id` and holds its
  // IDispatch. E_FAIL, and `out` untouched, when `id` is not a GUID, nothing is
  // registered under it or the object has no IDispatch.
  static HRESULT Create(const ZephPluginString& id, ZephPluginROTObject*& out);

  // Revokes a publication; releases a reached object.
  virtual ~ZephPluginROTObject();
  ZephPluginROTObject(const ZephPluginROTObject&) = delete;
  ZephPluginROTObject& operator=(const ZephPluginROTObject&) = delete;

  // The braced GUID; S_OK.
  HRESULT GetID(ZephPluginString& out);
  // Calls `method` by name on a reached object with `flags` (method call,
  // property get or put). The invocation's result; E_FAIL on a published
  // object or for a name the object does not know.
  HRESULT Invoke(const ZephPluginString& method, unsigned short flags, DISPPARAMS* params, VARIANT* result);

 private:
  ZephPluginROTObject(const ZephPluginString& id, unsigned long cookie);
  ZephPluginROTObject(const ZephPluginString& id, IDispatch* object);

  ZephPluginString m_id;
  unsigned long m_cookie;
  IDispatch* m_object;
};
