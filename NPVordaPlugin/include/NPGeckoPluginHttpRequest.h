// NPGeckoPluginHttpRequest: one HTTP request of the viewer carried out by the
// browser, so that it travels with the browser's cookies, proxy and
// certificates: a waiting request made on the browser's main thread through
// the page's XMLHttpRequest, every other one through the browser's URL
// streams on its main thread. It reports to a relay callback exactly as the
// runtime's own request does (headers, body blocks, end) and can keep the
// server's login cookie out of a request.
//
// Reference counted: SendRequest takes a reference for the browser's thread,
// which the end of the response stream drops.
#pragma once

#include <vector>

#include "NPVordaPluginAPI.h"
#include "ZephPluginHttpTypes.h"
#include "ZephPluginObject.h"
#include "ZephPluginString.h"

class ZephPluginEvent;

class NPGeckoPluginHttpRequest : public ZephPluginObject {
 public:
  using Callback = long (*)(void* userData, HttpRequestCallbackStatus status, unsigned value, void* data);

  explicit NPGeckoPluginHttpRequest(NPP npp);
  ~NPGeckoPluginHttpRequest() override;

  // 0 once the request runs (with `wait`, once it has ended); -1 when the
  // browser cannot run it on its main thread, in which case nothing reports.
  int SendRequest(const ZephPluginString& verb, const ZephPluginString& url, const ZephPluginString& headers,
                  const unsigned char* body, unsigned length, Callback callback, void* userData, bool wait);

  // The response as the browser's stream delivers it.
  virtual void SetResponseHeaders(const char* headers);
  virtual void SetBodyBlock(const unsigned char* bytes, unsigned length);
  // Reports the end and wakes a waiting caller.
  virtual void EndResponse();

 private:
  static void AsyncCB(void* request);
  void RunSynchronous();
  void RunAsynchronous();
  // With "HV-Http-NoCookie: yes" in the headers: clears the server's
  // JSESSIONID cookie for its path and keeps the cookies to set back.
  void IsolateCookies();
  void RestoreCookies();
  // The header lines to pass on (each with its "\r\n"): Cookie lines are left
  // out in no-cookie mode.
  ZephPluginString PassedHeaderLines() const;
  // "404 Not Found" and the end: the answer of a request that cannot run.
  void AnswerNotFound();
  long Report(HttpRequestCallbackStatus status, unsigned value, void* data);

  NPP m_npp;
  ZephPluginString m_verb;
  ZephPluginString m_url;
  ZephPluginString m_headers;
  std::vector<unsigned char> m_body;
  Callback m_callback;
  void* m_userData;
  bool m_noCookie;
  ZephPluginString m_serverRoot;
  ZephPluginString m_serverPath;
  ZephPluginString m_savedCookie;
  ZephPluginEvent* m_done;
};
