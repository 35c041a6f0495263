// ZephPluginCommunicationLayerCOM: the channel over automation objects of the
// running object table. Publishes the plug-in's object under a fresh GUID (the
// channel id) and reaches the viewer's object by the GUID the viewer gives.
// Created, attached and destroyed on the window's thread, which must have COM
// initialised.
//
// The viewer's object is kept in the multithreaded apartment, and every call
// into the viewer (its lookup and its release included) is made from a thread
// of its own (CallViewer): the window thread holds no proxy of the viewer,
// whose release when the thread's COM ends would be a call that nothing
// bounds.
//
// No call of the teardown waits on the viewer for long: Detach tells the
// viewer and waits at most kDetachTimeoutMs for its answer, keeping the window
// thread's messages flowing. Once the teardown has begun (BeginTeardown),
// every other call into the viewer (the release of its object, the session's
// response objects, the property sends that the teardown's message
// dispatching runs) is bounded the same way. A viewer that has not answered
// one of them in time is taken for dead: nothing of the session calls it
// again, and its objects are left unreleased, with the apartment that holds
// them, to the end of the process.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

#include "ZephPluginCommunicationLayer.h"

class ZephPluginInstanceIPCObject;
class ZephPluginROTObject;

class ZephPluginCommunicationLayerCOM : public ZephPluginCommunicationLayer {
 public:
  ZephPluginCommunicationLayerCOM();
  ~ZephPluginCommunicationLayerCOM() override;
  ZephPluginCommunicationLayerCOM(const ZephPluginCommunicationLayerCOM&) = delete;
  ZephPluginCommunicationLayerCOM& operator=(const ZephPluginCommunicationLayerCOM&) = delete;

  // Points the automation object at the instance stored on `window`.
  void Attach(HWND window) override;
  HRESULT GetID(ZephPluginString& id) override;
  // Looks the viewer up from a thread of its own, without holding any lock
  // (the lookup calls the viewer, which may call back meanwhile). E_FAIL also
  // when the layer was destroyed during the lookup; E_OUTOFMEMORY when the
  // layer has no state.
  HRESULT Connect(const ZephPluginString& viewerId) override;
  HRESULT IsConnected() override;
  HRESULT SendProperty(const ZephPluginString& name, const ZephPluginString& value) override;
  // Calls IPC_Q2_Detach and waits for the answer at most kDetachTimeoutMs on
  // the clock (dispatching the calling thread's messages): the viewer's
  // answer, or HRESULT_FROM_WIN32(ERROR_TIMEOUT) when it did not come in
  // time. E_FAIL when not connected; E_OUTOFMEMORY or the system's error
  // when the call cannot be made.
  HRESULT Detach() override;

  // What a viewer session's calls share, on any thread: whether its teardown
  // has begun, and whether the viewer stopped answering. Reference counted
  // from 1.
  class ViewerState {
   public:
    void AddRef() { ++m_refs; }
    void Release() {
      if (--m_refs == 0) delete this;
    }
    std::atomic<bool> ending{false};
    std::atomic<bool> silent{false};

   private:
    std::atomic<int> m_refs{1};
  };
  // The session's state, for the objects that call the viewer on its behalf;
  // null when it could not be made.
  ViewerState* GetViewerState() const { return m_state; }
  // The session is ending: from now on CallViewer waits at most
  // kDetachTimeoutMs for each call.
  void BeginTeardown();
  // Runs `call` (which may call into the viewer's process, and must own what
  // it uses) on a thread of its own in the multithreaded apartment, and waits
  // for it while this thread answers the calls COM delivers to it: without a
  // limit, or at most kDetachTimeoutMs on the clock once the session of
  // `state` is ending. The call's answer; HRESULT_FROM_WIN32(ERROR_TIMEOUT)
  // when it did not end in time (the viewer then counts as dead: the call's
  // thread goes on alone); RPC_E_DISCONNECTED, without calling, when the
  // viewer already counts as dead; E_OUTOFMEMORY or the system's error when
  // the thread cannot be made.
  static HRESULT CallViewer(std::function<HRESULT()> call, ViewerState* state);

  // A count on the multithreaded apartment, which otherwise ends, and the
  // proxies in it with it, when its last thread leaves: null when the system
  // has no such count. ReleaseMTA gives it back (null is ignored).
  static void* HoldMTA();
  static void ReleaseMTA(void* hold);

  // The longest the teardown waits for the viewer's answer to one call.
  static constexpr ULONGLONG kDetachTimeoutMs = 5000;
  // The millisecond clock that bounds the wait (GetTickCount64 unless
  // replaced); tests move it. Returns the previous clock; null restores the
  // system's.
  using Clock = ULONGLONG (*)();
  static Clock SetClock(Clock clock);

 private:
  // Runs on the window's thread with the list built by SendProperty.
  static void SendPropertyCB(void* data);
  // Whether `layer` is a live layer; a deferred call may outlive its layer.
  static bool IsAlive(const ZephPluginCommunicationLayerCOM* layer);

  // The viewer's object as the calls' own threads reach it.
  struct Viewer;
  // Lets go of the layer's reference to `viewer` from a thread of its own
  // (CallViewer): the last one releases the viewer's object. A silent
  // viewer's is kept.
  static void DropViewer(Viewer* viewer, ViewerState* state);

  ZephPluginInstanceIPCObject* m_object;
  ZephPluginROTObject* m_registration;
  // Set by Connect, read by the property thread.
  std::atomic<Viewer*> m_viewer;
  HWND m_window;
  // The viewer did not answer in time (silent): it is not called again.
  ViewerState* m_state;
};
