// ZephPluginInstanceIPCObject: the plug-in's automation object, which the
// viewer calls by method name. Without an instance (before the channel is
// attached, after it is gone) the methods answer E_POINTER.
#pragma once

#include <oaidl.h>
#include <windows.h>

// Exposes a plug-in instance to automation callers through IDispatch. A caller resolves a method
// name to an id with GetIDsOfNames, then passes that id to Invoke with its arguments. The object's
// lifetime follows its COM reference count, separately from the instance it points to.
class ZephPluginInstance;

class ZephPluginInstanceIPCObject : public IDispatch {
 public:
  // Ids are positive, so they stay clear of DISPID_VALUE (0) and the negative ids that COM
  // reserves.
  enum : DISPID {
    kInstallerRequestMSI = 0x10001,
    kInstallerDisplayError = 0x10002,
    kGetWindowHandle = 0x20001,
    kGetEventListenersCount = 0x20002,
    kSetQ2IID = 0x20003,
    kQueryProperty = 0x20004,
    kStartAnimation = 0x20005,
    kStopAnimation = 0x20006,
    kHttpRequest = 0x20007,
    kThrowEvent = 0x20008,
    kDisplayError = 0x20009,
    kModifyProperty = 0x2000a,
    kGetCookieFromPluginSession = 0x2000b,
  };

  // Count 1, no instance.
  ZephPluginInstanceIPCObject();
  virtual ~ZephPluginInstanceIPCObject();
  // A copy would duplicate the reference count without the references behind it.
  ZephPluginInstanceIPCObject(const ZephPluginInstanceIPCObject&) = delete;
  ZephPluginInstanceIPCObject& operator=(const ZephPluginInstanceIPCObject&) = delete;

  // Stores the bare pointer and takes no reference; pass null before the instance is destroyed,
  // since callers may still hold this object.
  void SetInstance(ZephPluginInstance* instance) { m_instance = instance; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

 private:
  // Receives no iid, locale, flags or error outputs, so those remain Invoke's concern.
  HRESULT Dispatch(DISPID id, DISPPARAMS* params, VARIANT* result);

  ULONG m_count;
  ZephPluginInstance* m_instance;
};
