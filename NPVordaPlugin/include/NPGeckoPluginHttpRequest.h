// NPGeckoPluginHttpRequest: one HTTP request of the viewer carried out by the
// browser, so that it travels with the browser's cookies, proxy and
// certificates: a waiting request made on the browser's main thread through
// the page's XMLHttpRequest, every other one through the browser's URL
// streams on its main thread. It reports to a relay callback exactly as the
// runtime's own request does (headers, body blocks, end) and can keep the
// server's login cookie out of a request.
//
// Reference counted. A request handed to the browser is known to it only by a
// token (its notify data and the data of the thread call), never by its
// address: a process-wide table maps live tokens to requests and holds one
// reference for each, which the end drops (the stream's end, the browser's
// URL notification, or the instance's destruction). A callback for a token
// that has ended finds nothing, so a late or repeated callback is harmless.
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
  // browser cannot run it on its main thread, or the instance is going away,
  // in which case nothing reports.
  int SendRequest(const ZephPluginString& verb, const ZephPluginString& url, const ZephPluginString& headers,
                  const unsigned char* body, unsigned length, Callback callback, void* userData, bool wait);

  // The response as the browser's stream delivers it.
  virtual void SetResponseHeaders(const char* headers);
  virtual void SetBodyBlock(const unsigned char* bytes, unsigned length);
  // Reports the end and wakes a waiting caller.
  virtual void EndResponse();

  // The live request behind a token, with a reference for the caller; null
  // when the token is unknown or its request has ended.
  static NPGeckoPluginHttpRequest* Find(void* token);
  // Ends the request behind a token with the browser's reason: a reason
  // other than NPRES_DONE is reported as a failure before the end. Nothing
  // for an ended or unknown token. Browser's main thread.
  static void Finish(void* token, NPReason reason);
  // The instance of `npp` is going away: its requests end with
  // NPRES_USER_BREAK and no new one starts until OpenInstance. Browser's main
  // thread.
  static void CloseInstance(NPP npp);
  // The instance of `npp` takes requests (an NPP record's address can be
  // reused by a later instance).
  static void OpenInstance(NPP npp);

 private:
  static void AsyncCB(void* token);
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
  // Takes the request out of the table; false when it was not there (ended).
  bool Unregister();
  // Reports the end (a failure first unless `reason` is NPRES_DONE), wakes a
  // waiting caller and drops the table's reference. Once only.
  void End(NPReason reason);
  long Report(HttpRequestCallbackStatus status, unsigned value, void* data);

  NPP m_npp;
  // Its key in the table of live requests.
  void* m_token;
  ZephPluginString m_verb;
  ZephPluginString m_url;
  ZephPluginString m_headers;
  std::vector<unsigned char> m_body;
  Callback m_callback;
  void* m_userData;
  bool m_noCookie;
  // Set once the sink has had response headers.
  bool m_headersReported;
  ZephPluginString m_serverRoot;
  ZephPluginString m_serverPath;
  ZephPluginString m_savedCookie;
  ZephPluginEvent* m_done;
};
