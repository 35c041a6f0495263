// ZephPluginInstanceViewerObject: an object of the viewer's (one it passes
// with an event, or one a call on such an object answers) as the page holds
// it on the browser's thread.
//
// The viewer's object itself is kept in the multithreaded apartment and is
// called, and released, only from the session's call threads
// (ZephPluginCommunicationLayerCOM::CallViewer): a call waits for the viewer
// like the session's other calls (at most the layer's limit once the session
// is ending; not at all once the viewer counts as dead), and the page's last
// release waits for nothing. The browser's thread holds no proxy of the
// viewer, whose release, or the end of the thread's COM, would be a call that
// nothing bounds.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <atomic>
#include <memory>

#include "ZephPluginCommunicationLayerCOM.h"

class ZephPluginInstanceViewerObject final : public IDispatch {
 public:
  // What the page is to be given for `object`, with one reference for the
  // caller: a new wrapper when `object` is a proxy (of the viewer's process)
  // and `state` is given; `object` itself, with a reference added, when it is
  // an object of this process or cannot be held apart; null for null (and
  // when memory runs out).
  static IDispatch* Wrap(IDispatch* object, ZephPluginCommunicationLayerCOM::ViewerState* state);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // The viewer's type information as this machine's registration of its
  // type library describes it (a proxy of the viewer's would be one more
  // object of the viewer's on the browser's thread): the viewer's failure,
  // or TYPE_E_LIBNOTREGISTERED when its library is not registered here.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  // Made on a call thread; the viewer's answer, CallViewer's failure, or
  // DISP_E_TYPEMISMATCH for an argument passed by reference (the call's
  // thread cannot write into the caller's memory).
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // The viewer's object as the call threads reach it.
  struct Remote;

 private:
  ZephPluginInstanceViewerObject(std::shared_ptr<Remote> remote,
                                 ZephPluginCommunicationLayerCOM::ViewerState* state);
  ~ZephPluginInstanceViewerObject();

  std::atomic<ULONG> m_refs{1};
  std::shared_ptr<Remote> m_remote;
  ZephPluginCommunicationLayerCOM::ViewerState* m_state;
};
