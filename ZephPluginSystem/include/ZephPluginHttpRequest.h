// ZephPluginHttpRequest: one HTTP or HTTPS request carried out by a worker
// thread with blocking WinINet calls. The worker reports numbered statuses
// (HttpRequestCallbackStatus) to a callback on the thread of a given window,
// through that window's deferred calls (ZephPluginThreadAsyncCall); the caller
// may also wait for the end. The worker is reference counted, so this facade
// may be destroyed while the request runs: the request still reports.
#pragma once

#include <windows.h>

#include "ZephPluginHttpTypes.h"
#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZephPluginHttpRequestThread;

class ZEPHPLUGINSYSTEM_API ZephPluginHttpRequest {
 public:
  ZephPluginHttpRequest();
  ~ZephPluginHttpRequest();
  ZephPluginHttpRequest(const ZephPluginHttpRequest&) = delete;
  ZephPluginHttpRequest& operator=(const ZephPluginHttpRequest&) = delete;

  // The window on whose thread the callback runs; required.
  void SetWindowHandle(HWND window);
  // How often the credential or certificate dialog may be offered;
  // (unsigned long)-1: no limit.
  void SetRetryAttemptCount(unsigned long count);
  void SetConnectionMode(HttpRequestConnectionMode mode, const ZephPluginString& proxy,
                         const ZephPluginString& proxyBypass);

  // One request per object. -1 when there is no worker or window (or the
  // handle names no window), the verb or
  // URL is empty, the callback is null, the URL does not crack, a request was
  // already sent, or WinINet cannot open the session, connection or request;
  // nothing is reported then. Otherwise 0 once the worker runs, or with `wait`
  // (which dispatches this thread's messages) the final status after the end:
  // 0 for 200, else the HTTP status or the WinINet error of the send; -1 when
  // the worker's thread cannot be made, or when the window is destroyed
  // before the end reached it (the request goes on, unreported). The
  // callback's data is valid only during the call. "HV-Http-NoCookie: yes\r\n"
  // in `headers` switches cookies off, "HV-Http-Decode: yes\r\n" switches
  // content decoding on; Cookie lines are stored in the system cookie store
  // by the worker before it sends (at most 180 of them, none whose name and
  // data pass 4096 characters), so the caller's thread never waits on the
  // store, whatever the header text holds.
  int SendRequest(const ZephPluginString& verb, const ZephPluginString& url, const ZephPluginString& headers,
                  unsigned char* body, unsigned bodySize,
                  long (*callback)(void* userData, HttpRequestCallbackStatus status, unsigned value,
                                   void* data),
                  void* userData, bool wait);

  // Test hook: how many cookies requests have stored on the calling thread.
  static long long CookiesStoredOnThisThreadForTesting();

 private:
  ZephPluginHttpRequestThread* m_worker;
};
