#include "NPGeckoPluginHttpRequest.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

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

}  // namespace

NPGeckoPluginHttpRequest::NPGeckoPluginHttpRequest(NPP npp)
    : m_npp(npp), m_callback(nullptr), m_userData(nullptr), m_noCookie(false), m_done(nullptr) {}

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
  if (wait) m_done = new (std::nothrow) ZephPluginEvent;
  AddRef();
  if (!NPGeckoPluginBrowser::PluginThreadAsyncCall(m_npp, &NPGeckoPluginHttpRequest::AsyncCB, this)) {
    // Nothing will run the request, so nothing may wait for it.
    Release();
    delete m_done;
    m_done = nullptr;
    return -1;
  }
  if (m_done) m_done->Wait(0);
  return 0;
}

long NPGeckoPluginHttpRequest::Report(HttpRequestCallbackStatus status, unsigned value, void* data) {
  return m_callback ? m_callback(m_userData, status, value, data) : 0;
}

void NPGeckoPluginHttpRequest::SetResponseHeaders(const char* headers) {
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

void NPGeckoPluginHttpRequest::AsyncCB(void* request) {
  static_cast<NPGeckoPluginHttpRequest*>(request)->RunAsynchronous();
}

void NPGeckoPluginHttpRequest::RunAsynchronous() {
  const std::string url = m_url.GetUTF8CharPtr();
  NPError sent = NPERR_GENERIC_ERROR;
  if (m_verb.EqualsIgnoreCase(L"GET") || m_verb.EqualsIgnoreCase(L"HEAD")) {
    sent = NPGeckoPluginBrowser::GetURLNotify(m_npp, url.c_str(), nullptr, this);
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
                                               static_cast<uint32_t>(data.size()), data.data(), 0, this);
    RestoreCookies();
  }
  if (sent != NPERR_NO_ERROR) {
    // No stream will come (an unknown verb, or the browser refused the URL):
    // the request ends here and drops the reference its stream would drop.
    AnswerNotFound();
    Release();
  }
}
