// ZephPluginHttpAsyncRequest: one HTTP or HTTPS request over asynchronous
// WinINet, driven as a state machine on the main thread (WinINet's callback
// thread only queues the completions, see ZephPluginThread::CallOnMainThread).
// The response goes to a ZephPluginHttpResponse sink; then the completion
// function is called, after which the owner may delete the request. Credential
// and certificate problems are offered to the user through the system's
// dialogs, owned by the window given.
#pragma once

#include <windows.h>

#include "ZephPluginHttpResponse.h"
#include "ZephPluginHttpTypes.h"
#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginHttpAsyncRequest {
 public:
  // No window, no handles, connection mode 0, unlimited credential retries.
  ZephPluginHttpAsyncRequest();
  // Closes the WinINet handles and releases the sink; no completion reaches
  // this object afterwards. Call it on the main thread. A read or write that
  // WinINet still has under way keeps its buffers until WinINet lets go of
  // the request handle.
  virtual ~ZephPluginHttpAsyncRequest();
  ZephPluginHttpAsyncRequest(const ZephPluginHttpAsyncRequest&) = delete;
  ZephPluginHttpAsyncRequest& operator=(const ZephPluginHttpAsyncRequest&) = delete;

  // The owner of the credential and certificate dialogs.
  void SetWindowHandle(HWND window);
  // How often the credential dialog may be offered; (unsigned)-1: no limit.
  void SetRetryAttemptCount(unsigned count);
  void SetConnectionMode(HttpRequestConnectionMode mode, const ZephPluginString& proxy,
                         const ZephPluginString& proxyBypass);

  // Starts the request. E_FAIL when `onDone` is null, the URL is not HTTP or
  // HTTPS, a WinINet set-up step fails or a request was already sent; nothing
  // is called then. Otherwise 0: the sink receives the response and then
  // `onDone(userData, sink)` runs on the main thread (possibly before this
  // returns). A null sink is replaced by a base ZephPluginHttpResponse. The
  // request holds one reference on the sink; `body` is copied (POST only).
  HRESULT SendRequest(const ZephPluginString& verb, const ZephPluginString& url,
                      const ZephPluginString& headers, unsigned char* body, unsigned bodySize,
                      void (*onDone)(void* userData, ZephPluginHttpResponse* sink), void* userData,
                      ZephPluginHttpResponse* sink);

 private:
  // Runs the state machine from the current state; `error` is the result of
  // the WinINet call that completed last.
  HRESULT HandleRequest(unsigned long error);
  static void HandleRequestOnMainThread(void* message);
  static void CALLBACK InternetStatusCallback(void* handle, unsigned long long context, unsigned long status,
                                              void* info, unsigned long infoSize);
  // The state that sends the request again.
  int RestartState() const;

  HWND m_window;
  void* m_session;
  void* m_connection;
  void* m_request;
  int m_state;
  HttpRequestConnectionMode m_connectionMode;
  ZephPluginString m_proxy;
  ZephPluginString m_proxyBypass;
  int m_retries;
  bool m_secure;
  bool m_headersDelivered;
  void (*m_onDone)(void* userData, ZephPluginHttpResponse* sink);
  void* m_userData;
  ZephPluginHttpResponse* m_sink;
  // The request body, the read buffer and the count of bytes last read or
  // written: what WinINet writes to or reads from while a call is pending.
  struct Transfer;
  Transfer* m_transfer;
};
