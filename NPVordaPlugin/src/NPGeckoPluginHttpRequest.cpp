#include "NPGeckoPluginHttpRequest.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "NPGeckoPluginBrowser.h"
#include "NPGeckoPluginXMLHttpRequest.h"
#include "ZephPluginEvent.h"
#include "ZephPluginThread.h"

namespace {

constexpr wchar_t kNotFound[] = L"HTTP/1.1 404 Not Found\r\nContent-length: 0\r\n\r\n";

// Whether the header line (without its "\r\n") is named "Cookie", any case.
bool IsCookieLine(const ZephPluginString& line) {
  const int colon = line.IndexOf(L":", 0);
  if (colon < 0) return false;
  return line.SubString(0, colon).EqualsIgnoreCase(L"Cookie");
}

// The requests the browser may still call back about, by token, and the
// instances that take no new request. Workers add to it; everything else
// happens on the browser's main thread.
struct LiveRequests {
  std::mutex lock;
  std::map<std::uintptr_t, NPGeckoPluginHttpRequest*> byToken;
  std::set<NPP> closed;
  std::uintptr_t lastToken = 0;
};

LiveRequests& Live() {
  static LiveRequests* live = new LiveRequests;  // outlives every request
  return *live;
}

std::uintptr_t TokenValue(void* token) { return reinterpret_cast<std::uintptr_t>(token); }

}  // namespace

NPGeckoPluginHttpRequest::NPGeckoPluginHttpRequest(NPP npp)
    : m_npp(npp),
      m_token(nullptr),
      m_callback(nullptr),
      m_userData(nullptr),
      m_noCookie(false),
      m_headersReported(false),
      m_done(nullptr) {}

NPGeckoPluginHttpRequest::~NPGeckoPluginHttpRequest() { delete m_done; }

int NPGeckoPluginHttpRequest::SendRequest(const ZephPluginString& verb, const ZephPluginString& url,
                                          const ZephPluginString& headers, const unsigned char* body,
                                          unsigned length, Callback callback, void* userData, bool wait) {
  m_verb = verb;
  m_url = url;
  m_headers = headers;
  if (body && length > 0) m_body.assign(body, body + length);
  m_callback = callback;
  m_userData = userData;
  if (wait && ZephPluginThread::IsMainThread()) {
    RunSynchronous();
    return 0;
  }
  if (wait) {
    m_done = new (std::nothrow) ZephPluginEvent;
    if (!m_done) return -1;
  }
  {
    LiveRequests& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    if (live.closed.count(m_npp) == 0) {
      m_token = reinterpret_cast<void*>(++live.lastToken);
      live.byToken[TokenValue(m_token)] = this;
      AddRef();  // the table's
    }
  }
  if (!m_token) {
    // The instance is going away: nothing may wait for it.
    delete m_done;
    m_done = nullptr;
    return -1;
  }
  if (!NPGeckoPluginBrowser::PluginThreadAsyncCall(m_npp, &NPGeckoPluginHttpRequest::AsyncCB, m_token)) {
    // Nothing will run the request. Unless the instance's destruction ended it
    // meanwhile, nothing reports and nothing may wait for it.
    if (Unregister()) {
      Release();
      delete m_done;
      m_done = nullptr;
      return -1;
    }
  }
  if (m_done) m_done->Wait(0);
  return 0;
}

NPGeckoPluginHttpRequest* NPGeckoPluginHttpRequest::Find(void* token) {
  if (!token) return nullptr;
  LiveRequests& live = Live();
  std::lock_guard<std::mutex> hold(live.lock);
  auto found = live.byToken.find(TokenValue(token));
  if (found == live.byToken.end()) return nullptr;
  found->second->AddRef();
  return found->second;
}

void NPGeckoPluginHttpRequest::Finish(void* token, NPReason reason) {
  if (NPGeckoPluginHttpRequest* request = Find(token)) {
    request->End(reason);
    request->Release();
  }
}

void NPGeckoPluginHttpRequest::CloseInstance(NPP npp) {
  std::vector<NPGeckoPluginHttpRequest*> ending;
  {
    LiveRequests& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.closed.insert(npp);
    for (auto& [token, request] : live.byToken) {
      if (request->m_npp != npp) continue;
      request->AddRef();
      ending.push_back(request);
    }
  }
  // Ended, they never hand the browser this instance's record again.
  for (NPGeckoPluginHttpRequest* request : ending) {
    request->End(NPRES_USER_BREAK);
    request->Release();
  }
}

void NPGeckoPluginHttpRequest::OpenInstance(NPP npp) {
  LiveRequests& live = Live();
  std::lock_guard<std::mutex> hold(live.lock);
  live.closed.erase(npp);
}

bool NPGeckoPluginHttpRequest::Unregister() {
  if (!m_token) return false;
  LiveRequests& live = Live();
  std::lock_guard<std::mutex> hold(live.lock);
  return live.byToken.erase(TokenValue(m_token)) == 1;
}

void NPGeckoPluginHttpRequest::End(NPReason reason) {
  if (!Unregister()) return;
  if (reason != NPRES_DONE) {
    Report(HttpRequestCallbackStatus_Failed, static_cast<unsigned>(reason), nullptr);
    // A request that failed before any answer still tells its sink so.
    if (!m_headersReported) {
      Report(HttpRequestCallbackStatus_Headers, static_cast<unsigned>(wcslen(kNotFound) * sizeof(wchar_t)),
             const_cast<wchar_t*>(kNotFound));
    }
  }
  EndResponse();
  Release();  // the table's
}

long NPGeckoPluginHttpRequest::Report(HttpRequestCallbackStatus status, unsigned value, void* data) {
  return m_callback ? m_callback(m_userData, status, value, data) : 0;
}

void NPGeckoPluginHttpRequest::SetResponseHeaders(const char* headers) {
  m_headersReported = true;
  const ZephPluginString text(headers, -1, true);
  Report(HttpRequestCallbackStatus_Headers, static_cast<unsigned>(text.GetLength() * sizeof(wchar_t)),
         const_cast<wchar_t*>(text.GetWideCharPtr()));
}

void NPGeckoPluginHttpRequest::SetBodyBlock(const unsigned char* bytes, unsigned length) {
  Report(HttpRequestCallbackStatus_BodyBlock, length, const_cast<unsigned char*>(bytes));
}

void NPGeckoPluginHttpRequest::EndResponse() {
  Report(HttpRequestCallbackStatus_End, 0, nullptr);
  if (m_done) m_done->Raise();
}

void NPGeckoPluginHttpRequest::AnswerNotFound() {
  Report(HttpRequestCallbackStatus_Headers, static_cast<unsigned>(wcslen(kNotFound) * sizeof(wchar_t)),
         const_cast<wchar_t*>(kNotFound));
  EndResponse();
}

void NPGeckoPluginHttpRequest::IsolateCookies() {
  if (m_headers.IndexOf(L"HV-Http-NoCookie: yes\r\n", 0) < 0) return;
  m_noCookie = true;
  for (const wchar_t* path : {L"/tarvik", L"/kelvane"}) {
    const int at = m_url.IndexOf(path, 0);
    if (at >= 0) {
      m_serverPath = path;
      m_serverRoot = m_url.SubString(0, at + static_cast<int>(wcslen(path)));
      break;
    }
  }
  // Without a known server there is no login cookie to keep out.
  if (m_serverRoot.IsEmpty()) return;
  const std::string root = m_serverRoot.GetUTF8CharPtr();
  char* value = nullptr;
  uint32_t length = 0;
  if (NPGeckoPluginBrowser::GetValueForURL(m_npp, NPNURLVCookie, root.c_str(), &value, &length) ==
          NPERR_NO_ERROR &&
      value) {
    m_savedCookie.Assign(value, static_cast<int>(length), true);
    NPGeckoPluginBrowser::MemFree(value);
  }
  const std::string clear =
      std::string("JSESSIONID=;expires=new Date;; path=") + m_serverPath.GetUTF8CharPtr();
  NPGeckoPluginBrowser::SetValueForURL(m_npp, NPNURLVCookie, root.c_str(), clear.c_str(),
                                       static_cast<uint32_t>(clear.size()));
}

void NPGeckoPluginHttpRequest::RestoreCookies() {
  if (!m_noCookie || m_serverRoot.IsEmpty()) return;
  const std::string root = m_serverRoot.GetUTF8CharPtr();
  const std::string cookie =
      std::string(m_savedCookie.GetUTF8CharPtr()) + "; path=" + m_serverPath.GetUTF8CharPtr();
  NPGeckoPluginBrowser::SetValueForURL(m_npp, NPNURLVCookie, root.c_str(), cookie.c_str(),
                                       static_cast<uint32_t>(cookie.size()));
}

ZephPluginString NPGeckoPluginHttpRequest::PassedHeaderLines() const {
  ZephPluginString passed;
  int start = 0;
  for (;;) {
    const int end = m_headers.IndexOf(L"\r\n", start);
    if (end < 0) break;
    const ZephPluginString line = m_headers.SubString(start, end);
    if (!(m_noCookie && IsCookieLine(line))) {
      passed.Append(line);
      passed.Append(L"\r\n", -1);
    }
    start = end + 2;
  }
  return passed;
}

void NPGeckoPluginHttpRequest::RunSynchronous() {
  auto page = std::make_unique<NPGeckoPluginXMLHttpRequest>(m_npp);
  if (FAILED(page->Open(m_verb, m_url))) {
    AnswerNotFound();
    return;
  }
  if (!m_headers.IsEmpty()) {
    IsolateCookies();
    int start = 0;
    for (;;) {
      const int end = m_headers.IndexOf(L"\r\n", start);
      if (end < 0) break;
      const ZephPluginString line = m_headers.SubString(start, end);
      start = end + 2;
      const int colon = line.IndexOf(L":", 0);
      if (colon < 0 || (m_noCookie && IsCookieLine(line))) continue;
      // The value starts after the blank that follows the colon.
      page->SetRequestHeader(line.SubString(0, colon), line.SubString(colon + 2, -1));
    }
  }
  ZephPluginString headers;
  if (FAILED(page->Send(m_body.empty() ? nullptr : m_body.data(), static_cast<unsigned>(m_body.size()))) ||
      FAILED(page->GetResponseHeaders(headers))) {
    // A request that could not be sent still ends, so its caller stops waiting.
    AnswerNotFound();
    RestoreCookies();
    return;
  }
  headers.ReplaceAll(L"\r\n", L"\n");
  headers.ReplaceAll(L"\n", L"\r\n");
  Report(HttpRequestCallbackStatus_Headers, static_cast<unsigned>(headers.GetLength() * sizeof(wchar_t)),
         const_cast<wchar_t*>(headers.GetWideCharPtr()));
  unsigned char* body = nullptr;
  unsigned length = 0;
  if (SUCCEEDED(page->GetResponseBody(body, length)) && length > 0) {
    Report(HttpRequestCallbackStatus_BodyBlock, length, body);
  }
  delete[] body;
  EndResponse();
  RestoreCookies();
}

void NPGeckoPluginHttpRequest::AsyncCB(void* token) {
  // A request that ended meanwhile (its instance went) is not started.
  if (NPGeckoPluginHttpRequest* request = Find(token)) {
    request->RunAsynchronous();
    request->Release();
  }
}

void NPGeckoPluginHttpRequest::RunAsynchronous() {
  const std::string url = m_url.GetUTF8CharPtr();
  NPError sent = NPERR_GENERIC_ERROR;
  if (m_verb.EqualsIgnoreCase(L"GET") || m_verb.EqualsIgnoreCase(L"HEAD")) {
    sent = NPGeckoPluginBrowser::GetURLNotify(m_npp, url.c_str(), nullptr, m_token);
  } else if (m_verb.EqualsIgnoreCase(L"POST")) {
    IsolateCookies();
    ZephPluginString block = PassedHeaderLines();
    block.ReplaceAll(L"\r\n", L"\n");
    ZephPluginString lower = block;
    lower.ToLower();
    if (lower.IndexOf(L"content-length:", 0) < 0) {
      ZephPluginString number;
      number.BuildFromNum(static_cast<int>(m_body.size()));
      block.Append(ZephPluginString(L"Content-Length: ") + number + L"\n");
    }
    std::string data = block.GetUTF8CharPtr();
    data += "\n";
    data.append(reinterpret_cast<const char*>(m_body.data()), m_body.size());
    sent = NPGeckoPluginBrowser::PostURLNotify(m_npp, url.c_str(), nullptr,
                                               static_cast<uint32_t>(data.size()), data.data(), 0, m_token);
    RestoreCookies();
  }
  if (sent != NPERR_NO_ERROR) {
    // No stream will come (an unknown verb, or the browser refused the URL):
    // the request ends here.
    Report(HttpRequestCallbackStatus_Headers, static_cast<unsigned>(wcslen(kNotFound) * sizeof(wchar_t)),
           const_cast<wchar_t*>(kNotFound));
    End(NPRES_DONE);
  }
}
