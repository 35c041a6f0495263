// ZephPluginInstance: the viewer core of one embedded viewer. It takes the
// page's properties, starts the outside viewer program hidden with the channel
// id on its command line, talks to it through the communication layer, shows
// the loading display and watches the viewer process. Each browser host
// derives from it and implements the seven hooks.
//
// Create, attach (OnMessage with message 1) and destroy it on the browser's
// thread, which must have COM initialised (apartment model) and dispatch its
// messages. The worker threads call the hooks, so the most derived class calls
// StopThreads first in its destructor, while every part is still whole.
// Destroying the window winds the viewer session down (threads joined first;
// the viewer's answer to its detach is awaited at most
// ZephPluginCommunicationLayerCOM::kDetachTimeoutMs, 5 s, after which it counts
// as dead); attaching a window again starts a new one. No lock is held while
// the instance calls the page, the viewer or joins a thread.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <atomic>

#include "ZephPluginString.h"
#include "ZephPluginStringMap.h"

class ZephPluginCommunicationLayerCOM;
class ZephPluginEvent;
class ZephPluginInfraDisplay;
class ZephPluginInfraGDIInitializer;
class ZephPluginInfraPopup;
class ZephPluginInstanceHttp;
class ZephPluginList;
class ZephPluginMemoryBuffer;
class ZephPluginThread;
class ZephPluginWatchThread;

// An instance that is also an ActiveX control paints at its extent rather
// than at its window's client size; the window procedure asks for it.
class ZephPluginInstanceExtent {
 public:
  // The extent to paint at, in HIMETRIC.
  virtual SIZEL GetPaintExtent() const = 0;

 protected:
  ~ZephPluginInstanceExtent() = default;
};

class ZephPluginInstance {
 public:
  enum PropertyFlag : int {
    PropertyRelative = 0x01,
    PropertyEndOfInitialSet = 0x02,
    PropertyLocalOnly = 0x04,
    PropertyVersion = 0x08,
    PropertyList = 0x10,
  };
  enum PropertyState : int { StateNone = 0, StateHandled = 1, StatePassive = 2 };
  // The message a host sends once the window exists.
  static constexpr UINT kAttachMessage = 1;

  ZephPluginInstance();
  // Stops the threads if the most derived class has not, removes the
  // temporary folder and frees the rest.
  virtual ~ZephPluginInstance();
  ZephPluginInstance(const ZephPluginInstance&) = delete;
  ZephPluginInstance& operator=(const ZephPluginInstance&) = delete;

  // The hooks each host implements.
  virtual HRESULT GetPluginName(ZephPluginString& name) = 0;
  virtual HRESULT GetEventListenersCount(int& count) = 0;
  virtual HRESULT ThrowEvent(const ZephPluginString& name, const ZephPluginString& data, IDispatch* first,
                             IDispatch* second) = 0;
  virtual HRESULT GetViewerCommandLine(ZephPluginString& commandLine, ZephPluginStringMap& environment) = 0;
  virtual HRESULT HttpRequest(const ZephPluginString& verb, const ZephPluginString& url,
                              const ZephPluginString& headers, const unsigned char* body, unsigned bodyLength,
                              ZephPluginInstanceHttp* sink, bool wait) = 0;
  // On success `cookies` is a new buffer that the caller deletes.
  virtual HRESULT GetCookies(const ZephPluginString& url, ZephPluginMemoryBuffer*& cookies) = 0;
  virtual void CallOnBrowserThread(void (*fn)(void*), void* data) = 0;

  // Always 0; `callPrevious` starts true and is cleared for messages the
  // instance consumes.
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& callPrevious);

  // Queues a property for the property thread. E_FAIL when passive;
  // E_INVALIDARG for a value to resolve as a URL (PropertyRelative) that is
  // longer than any URL may be (ZephPluginUrl::kMaxLength) or, once the
  // container URL is set, that CombineURL refuses: the property thread would
  // drop it, and the caller could no longer hear of it.
  HRESULT SetProperty(const ZephPluginString& name, const ZephPluginString& value, int flags);
  // The check SetProperty makes of a value before it queues it: S_OK, or
  // E_INVALIDARG for a value it would refuse. A host that keeps a value for
  // later checks it with this when it is given.
  HRESULT CheckProperty(const ZephPluginString& value, int flags);
  // S_OK with the value, or S_FALSE (value empty) when the name is unknown.
  HRESULT GetProperty(const ZephPluginString& name, ZephPluginString& value);
  HRESULT SetContainerUrl(const ZephPluginString& url);
  // E_FAIL once a property has been handled.
  HRESULT SetPassive();
  // Resolves `relative` against the container URL; a file URL gives its local
  // path and sets `isLocalFile`. E_FAIL (outs untouched) when it does not
  // combine or parse, when the container URL and `relative` together or the
  // result are longer than one URL may be (ZephPluginUrl::kMaxLength), and
  // for a local path of MAX_PATH characters or more.
  HRESULT CombineURL(const ZephPluginString& relative, ZephPluginString& result, bool& isLocalFile);
  // 1 for a file URL (its drive or UNC path written, without query or
  // fragment: ZephPluginUrl::FileUrlToPath), 0 for another URL, -1 when
  // unparsable, longer than ZephPluginUrl::kMaxLength, a file URL naming no
  // drive path and no share, or one naming a local path of MAX_PATH
  // characters or more.
  int IsFileURL(const ZephPluginString& url, ZephPluginString& path);
  // S_OK when the container document's extension is registered under the
  // class's "EnableFullPage" key, otherwise E_FAIL.
  HRESULT IsFullPageDocument(const CLSID& classId, ZephPluginString& document);
  void ShowError(const ZephPluginString& displayText, const ZephPluginString& title,
                 const ZephPluginString& message);

  // Calls of the plug-in's automation object.
  HWND ProcessGetWindowHandle() const { return m_window; }
  HRESULT ProcessGetEventListenersCount(int& count);
  HRESULT ProcessConnect(const ZephPluginString& viewerId);
  // E_POINTER for an unknown name; with flag 1 the value is resolved.
  HRESULT ProcessQueryProperty(const ZephPluginString& name, unsigned flags, ZephPluginString& value);
  HRESULT ProcessStartAnimation(const ZephPluginString& text);
  HRESULT ProcessStopAnimation(const ZephPluginString& text);
  HRESULT ProcessHttpRequest(const ZephPluginString& verb, const ZephPluginString& url,
                             const ZephPluginString& headers, const unsigned char* body, unsigned bodyLength,
                             IDispatch* sink);
  HRESULT ProcessThrowEvent(const ZephPluginString& name, const ZephPluginString& data, IDispatch* first,
                            IDispatch* second);
  HRESULT ProcessDisplayError(const ZephPluginString& title, const ZephPluginString& message);
  HRESULT ProcessInstallerDisplayError(const ZephPluginString& message);
  HRESULT ProcessInstallerRequestMSI(const ZephPluginString& name, ZephPluginString& localPath);
  HRESULT ProcessGetCookies(const ZephPluginString& url, ZephPluginMemoryBuffer*& cookies);

  // Draws what the plug-in window shows into `dc` within `bounds`: the
  // viewer's frame as its window last showed it when there is one, otherwise
  // the loading display, exactly over the area the device context shows
  // (ZephPluginInfraDrawing::PaintOnDevice, whose answers it gives). The
  // device context's state is restored. E_INVALIDARG without a device context
  // or for an empty rectangle. Browser's thread.
  HRESULT DrawInto(HDC dc, const RECT& bounds);

  ZephPluginInfraDisplay* GetDisplay() const { return m_display; }
  ZephPluginInfraPopup* GetPopup() const { return m_popup; }
  const ZephPluginString& GetTemporaryFolder() const { return m_temporaryFolder; }
  // The channel id the viewer is started with; E_FAIL without a channel.
  HRESULT GetChannelID(ZephPluginString& id);
  // True while a session's teardown runs (the threads are joined with the
  // browser thread's messages flowing). A window attached meanwhile is
  // refused: a new session would clear the stop flag of the threads being
  // joined. Browser's thread.
  bool IsWindingDown() const { return m_windingDown > 0; }

 protected:
  // Sets the stopping flag, wakes the property and start-up threads and joins
  // them (dispatching the calling thread's messages meanwhile, since a thread
  // may wait for a report that this thread delivers), then stops the watch
  // thread. Call it on the browser's thread; it does nothing the second time.
  // It begins with EndViewerCalls.
  void StopThreads();
  // The session's teardown begins: from now on each call of its response
  // objects into the viewer waits at most
  // ZephPluginCommunicationLayerCOM::kDetachTimeoutMs.
  void EndViewerCalls();

 private:
  struct Property;
  static void PropertyThreadCB(void* instance);
  static void StartThreadCB(void* instance);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void RunProperties();
  void RunStart();
  // The resolved value of a queued property; false drops it.
  bool Resolve(const Property& property, ZephPluginString& value);
  HRESULT ResolvePropertyList(const ZephPluginString& value);
  HRESULT ResolveVersion(const ZephPluginString& value, ZephPluginString& version);
  // GET into memory with the wait flag; the body as ANSI text.
  HRESULT Download(const ZephPluginString& url, ZephPluginString& text);
  // Winds the viewer session down when the window goes.
  void OnDestroy();
  // After OnDestroy: a new channel, display, temporary folder and threads for
  // the next window. False when a part cannot be made.
  bool RestartSession();
  void StartThreads();
  // Waits for the worker's own end signal while dispatching messages, then
  // joins it.
  static void JoinWorker(ZephPluginThread* thread, ZephPluginEvent* finished);
  // The pixel size of an ActiveX control's extent, 1 by 1 when either side is 0.
  static void ExtentToPixels(const SIZEL& extent, int size[2]);
  // Shows the pop-up on the browser's thread, which owns it.
  void ShowPopup(const ZephPluginString& title, const ZephPluginString& message);
  static void ShowPopupCB(void* request);

  // Read by the start-up thread, written on the browser's thread.
  std::atomic<HWND> m_window;
  ZephPluginInfraGDIInitializer* m_gdiplus;
  ZephPluginInfraDisplay* m_display;
  ZephPluginInfraPopup* m_popup;
  std::atomic<int> m_propertyState;
  ZephPluginCommunicationLayerCOM* m_layer;
  WNDPROC m_previousProc;
  ZephPluginString m_containerUrl;
  ZephPluginStringMap* m_properties;
  ZephPluginString m_installerBaseUrl;
  std::atomic<bool> m_initialSetComplete;
  std::atomic<bool> m_windowAttached;
  std::atomic<bool> m_stopping;
  // Set by the start-up thread, taken by the window's thread.
  std::atomic<ZephPluginWatchThread*> m_watchThread;
  ZephPluginString m_temporaryFolder;
  ZephPluginList* m_queue;
  ZephPluginEvent* m_propertyEvent;
  ZephPluginThread* m_propertyThread;
  ZephPluginEvent* m_startEvent;
  ZephPluginThread* m_startThread;
  // Raised by each worker as its last act, so the browser's thread can keep
  // its messages flowing until the worker is done.
  ZephPluginEvent* m_propertyFinished;
  ZephPluginEvent* m_startFinished;
  // Browser's thread only: the threads have been stopped (StopThreads runs
  // once per session), and the window has gone with its session.
  bool m_threadsStopped;
  bool m_sessionEnded;
  // Browser's thread only: teardowns under way (OnDestroy, StopThreads).
  int m_windingDown;
  // Guards the property map and the container URL, which several threads use.
  CRITICAL_SECTION m_lock;
  // The browser's thread, which creates the instance and owns the pop-up.
  DWORD m_browserThread;
};
