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
  // has begun (and when, on the layer's clock), whether the viewer stopped
  // answering or is gone, and the threads kept for its calls. Reference
  // counted from 1; the last reference lets the idle threads end.
  class ViewerState {
   public:
    ViewerState();
    ~ViewerState();
    ViewerState(const ViewerState&) = delete;
    ViewerState& operator=(const ViewerState&) = delete;
    void AddRef() { ++m_refs; }
    void Release();
    std::atomic<bool> ending{false};
    std::atomic<ULONGLONG> endingAt{0};
    std::atomic<bool> silent{false};

    // The session's idle call threads (see CallViewer).
    struct Threads;
    Threads* threads;

   private:
    std::atomic<int> m_refs{1};
  };
  // The session's state, for the objects that call the viewer on its behalf;
  // null when it could not be made.
  ViewerState* GetViewerState() const { return m_state; }
  // The session is ending: from now on every wait for the viewer, one under
  // way included, ends at most kDetachTimeoutMs after this moment (or after
  // its own start, when later).
  void BeginTeardown();
  // Runs `call` (which may call into the viewer's process, and must own what
  // it uses) on a thread in the multithreaded apartment, and waits for it
  // while this thread answers the calls COM delivers to it: without a limit
  // while the session of `state` runs, at most kDetachTimeoutMs on the clock
  // from the moment it began ending. The threads are the session's, kept
  // between calls (COM started once on each); a call made while all of them
  // are busy (a call the viewer makes back, say) gets one more. The call's
  // answer; HRESULT_FROM_WIN32(ERROR_TIMEOUT) when it did not end in time;
  // RPC_E_DISCONNECTED, without calling, when the viewer already counts as
  // dead; E_OUTOFMEMORY or the system's error when no thread can be had. A
  // call that did not end in time, or that answered that the viewer's
  // process is gone (IsViewerGone), makes the viewer count as dead: nothing
  // of the session calls it again, and the thread of a call that did not end
  // goes on alone.
  static HRESULT CallViewer(std::function<HRESULT()> call, ViewerState* state);
  // Runs `call` on a call thread of its own without waiting for it (a
  // release that must not hold the caller, whatever the viewer does); not at
  // all when the viewer counts as dead or no thread can be had.
  static void PostToViewer(std::function<HRESULT()> call, ViewerState* state);
  // Whether `hr` says the object's process is gone or no longer reachable.
  static bool IsViewerGone(HRESULT hr);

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
  // Whether the layer made as `generation` still lives; a deferred call or a
  // lookup may outlive its layer, and a new layer may take its address.
  static bool IsAlive(unsigned long long generation);

  // The viewer's object as the calls' own threads reach it.
  struct Viewer;
  // Lets go of the layer's reference to `viewer` from a thread of its own
  // (CallViewer): the last one releases the viewer's object. A silent
  // viewer's is kept.
  static void DropViewer(Viewer* viewer, ViewerState* state);

  // Tells this layer from every other one made in the process, before or
  // after it.
  const unsigned long long m_generation;
  ZephPluginInstanceIPCObject* m_object;
  ZephPluginROTObject* m_registration;
  // Set by Connect, read by the property thread.
  std::atomic<Viewer*> m_viewer;
  HWND m_window;
  // The viewer did not answer in time (silent): it is not called again.
  ViewerState* m_state;
};
