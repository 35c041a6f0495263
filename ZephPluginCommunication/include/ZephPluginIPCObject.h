// ZephPluginIPCObject: an IDispatch whose methods are found by name at run
// time. One class serves both ends of an inter-process call:
// - a server object, made by a subclass that names its methods through
//   GetMethodByName, answers automation calls (published by ZephPluginIPCPool);
// - a client proxy, made by ZephPluginIPCPool::QueryIPCObject around another
//   process's object, forwards calls by name with Invoke(method, args, ...).
// Reference counted: the count starts at 1 and the last Release deletes.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include "ZephPluginCommunicationExport.h"
#include "ZephPluginString.h"
#include "ZephPluginVariant.h"
#include "ZephPluginVariantList.h"

class ZephPluginList;
class ZephPluginStringMapV;

class ZEPHPLUGINCOMMUNICATION_API ZephPluginIPCObject : public IDispatch {
 public:
  // A method of a server object: the arguments in call order and the result.
  typedef HRESULT (ZephPluginIPCObject::*Method)(ZephPluginVariantList& args, ZephPluginVariant& result);

  // A server object (for subclasses), count 1.
  ZephPluginIPCObject();
  ZephPluginIPCObject(const ZephPluginIPCObject&) = delete;
  ZephPluginIPCObject& operator=(const ZephPluginIPCObject&) = delete;

  // IUnknown: IDispatch and IUnknown only.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // No type information: E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  // Ids count from 0 in order of first request; the same name always gets the
  // same id. The hook's failure for an unknown name (later names get no id);
  // E_POINTER for null arrays.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  // Calls the method of `id` with the positional arguments in array order
  // (named ones are ignored) and converts its result into `result` when given.
  // E_POINTER for null `params` or an unknown id; the method's failure; a
  // failing result conversion. Arguments the method changes are not written
  // back.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // The client call: invokes `method` on the remote object with `args` in list
  // order. On success `result` receives the answer and every by-reference
  // argument is replaced by the value the callee left in it. E_FAIL on a
  // server object or for a name the remote does not know; otherwise the
  // remote's result. The flag has no effect.
  HRESULT Invoke(const ZephPluginString& method, ZephPluginVariantList& args, ZephPluginVariant& result,
                 bool unused);

  // The braced GUID the object is published under; E_FAIL when not published.
  HRESULT GetUID(ZephPluginString& out);

 protected:
  virtual ~ZephPluginIPCObject();
  // Names the subclass's methods: S_OK with `out` set, or a failure for a name
  // it does not serve. The base serves none (E_NOTIMPL).
  virtual HRESULT GetMethodByName(const ZephPluginString& name, Method& out);

 private:
  friend class ZephPluginIPCPool;

  // A client proxy holding one reference on `remote`.
  explicit ZephPluginIPCObject(IDispatch* remote);
  // Publishes under the braced GUID `id`, or with an empty `id` revokes the
  // publication. E_FAIL for a proxy, a text that is not a braced GUID or any
  // other combination (publishing twice, revoking what is not published);
  // otherwise the registration's or revocation's result.
  HRESULT SetUID(const ZephPluginString& id);

  volatile LONG m_refCount;
  unsigned long m_cookie;
  IDispatch* m_remote;
  ZephPluginStringMapV* m_methodCache;
  ZephPluginList* m_methods;
  ZephPluginString m_id;
};
