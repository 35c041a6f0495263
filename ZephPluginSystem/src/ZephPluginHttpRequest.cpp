#include "ZephPluginHttpRequest.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <new>

#include "ZephPluginEvent.h"
#include "ZephPluginHttpInternet.h"
#include "ZephPluginObject.h"
#include "ZephPluginThread.h"
#include "ZephPluginThreadAsyncCall.h"
#include "ZephPluginTimer.h"
#include "ZephPluginUrl.h"

using HttpRequestCallback = long (*)(void* userData, HttpRequestCallbackStatus status, unsigned value,
                                     void* data);

// The worker of one threaded request. It is reference counted: the facade, the
// running thread and every report not yet delivered each hold a reference.
class ZephPluginHttpRequestThread : public ZephPluginThread {
 public:
  ZephPluginHttpRequestThread() : ZephPluginThread(ZephPluginString()) {}

  HWND m_window = nullptr;
  HttpRequestConnectionMode m_connectionMode = HttpRequestConnectionMode_Preconfigured;
  ZephPluginString m_proxy;
  ZephPluginString m_proxyBypass;
  int m_retries = -1;
  bool m_secure = false;
  bool m_sendBody = false;
  unsigned char* m_body = nullptr;
  unsigned m_bodySize = 0;
  HttpRequestCallback m_callback = nullptr;
  void* m_userData = nullptr;
  ZephPluginUniqueInternet m_session;
  ZephPluginUniqueInternet m_connection;
  ZephPluginUniqueInternet m_request;
  ZephPluginEvent* m_done = nullptr;
  DWORD m_finalStatus = 0;
  bool m_ended = false;  // the end report was delivered (on the window's thread)
  // The caller's header text, added to the request by the worker before it
  // sends; its Cookie lines are stored first when cookies are on.
  ZephPluginString m_url;
  ZephPluginString m_headers;
  bool m_storeCookies = false;
  bool m_decode = false;

  ~ZephPluginHttpRequestThread() override {
    m_request.reset();
    m_connection.reset();
    m_session.reset();
    delete[] m_body;
    delete m_done;
  }

 protected:
  void Run() override;

 private:
  // Sends the request with its body; the WinINet error, or 0.
  DWORD Send();
  // Content decoding, the Cookie lines and the header text, on the worker:
  // a viewer's header text of any size costs the caller's thread nothing.
  void PrepareHeaders();
  // Posts one report to the window's thread; `data` is a new[] block that the
  // report frees.
  void Report(HttpRequestCallbackStatus status, unsigned value, unsigned char* data);
};

namespace {

// One status on its way to the window's thread.
class RequestReport : public ZephPluginObject {
 public:
  RequestReport(ZephPluginHttpRequestThread* worker, HttpRequestCallbackStatus status, unsigned value,
                unsigned char* data)
      : m_worker(worker), m_status(status), m_value(value), m_data(data) {
    m_worker->AddRef();
  }
  ~RequestReport() override {
    delete[] m_data;
    m_worker->Release();
  }

  static void Deliver(void* report) {
    auto* self = static_cast<RequestReport*>(report);
    ZephPluginHttpRequestThread* worker = self->m_worker;
    if (worker->m_callback)
      worker->m_callback(worker->m_userData, self->m_status, self->m_value, self->m_data);
    if (self->m_status == HttpRequestCallbackStatus_End) {
      worker->m_ended = true;
      if (worker->m_done) worker->m_done->Raise();
    }
    self->Release();
  }

 private:
  ZephPluginHttpRequestThread* m_worker;
  HttpRequestCallbackStatus m_status;
  unsigned m_value;
  unsigned char* m_data;
};

constexpr DWORD kDrainChunk = 127;
// How often a caller waiting for the end looks whether its window still exists.
constexpr unsigned kWindowCheckMs = 250;

// Raises the completion event once the window that would deliver the end is
// gone; runs on the system's timer thread.
struct WindowWatch {
  HWND window;
  ZephPluginEvent* done;
  std::atomic<bool> gone;

  static void Check(void* data) {
    auto* watch = static_cast<WindowWatch*>(data);
    if (!watch->gone && !IsWindow(watch->window)) {
      watch->gone = true;
      watch->done->Raise();
    }
  }
};
constexpr DWORD kHeaderProbeBytes = 127;

const wchar_t kNoCookie[] = L"HV-Http-NoCookie: yes\r\n";
const wchar_t kDecode[] = L"HV-Http-Decode: yes\r\n";

bool Contains(const ZephPluginString& text, const wchar_t* part) { return text.IndexOf(part, 0) >= 0; }

// A request stores at most as many cookies, each at most this long (name and
// data in UTF-16 units), as a browser keeps for one site (RFC 6265's
// minimums, 4096 bytes a cookie, and the 180 a site that browsers allow): a
// viewer's header text of any length stores a bounded number of cookies.
constexpr int kMaxStoredCookies = 180;
constexpr int kMaxCookieUnits = 4096;

thread_local long long t_cookiesStored = 0;

// Stores the cookies of the header text's Cookie lines for the URL in the
// system cookie store: "Cookie: name=data" gives the cookie name with the
// rest of the line as its data. Lines past the bounds above are not stored.
void StoreCookies(const ZephPluginString& url, const ZephPluginString& headers) {
  const int length = headers.GetLength();
  int stored = 0;
  int start = 0;
  while (start < length && stored < kMaxStoredCookies) {
    int end = headers.IndexOf(L"\r\n", start);
    if (end < 0) end = length;
    const int lineStart = start;
    start = end + 2;
    // Only the name is looked at before the line is known to be a cookie's.
    constexpr int kName = 6;  // "Cookie"
    if (end - lineStart < kName + 1 || headers.GetWideCharPtr()[lineStart + kName] != L':' ||
        _wcsnicmp(headers.GetWideCharPtr() + lineStart, L"Cookie", kName) != 0) {
      continue;
    }
    if (end - lineStart - (kName + 2) > kMaxCookieUnits) continue;
    const ZephPluginString line = headers.SubString(lineStart, end);
    const int colon = kName;
    const int equals = line.IndexOf(L"=", colon + 1);
    if (equals < 0) continue;
    const ZephPluginString name = line.SubString(colon + 2, equals);
    const ZephPluginString data = line.SubString(equals + 1, -1);
    InternetSetCookieW(url.GetWideCharPtr(), name.GetWideCharPtr(), data.GetWideCharPtr());
    ++t_cookiesStored;
    ++stored;
  }
}

}  // namespace

DWORD ZephPluginHttpRequestThread::Send() {
  HINTERNET request = m_request.get();
  if (m_sendBody && m_body && m_bodySize > 0) {
    INTERNET_BUFFERSW buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = m_bodySize;
    if (!HttpSendRequestExW(request, &buffers, nullptr, 0, 0)) return GetLastError();
    DWORD sent = 0;
    while (sent < m_bodySize) {
      DWORD written = 0;
      if (!InternetWriteFile(request, m_body + sent, m_bodySize - sent, &written)) return GetLastError();
      if (written == 0) return ERROR_INTERNET_CONNECTION_ABORTED;
      sent += written;
    }
    if (!HttpEndRequestW(request, nullptr, 0, 0)) return GetLastError();
    return ERROR_SUCCESS;
  }
  return HttpSendRequestW(request, nullptr, 0, nullptr, 0) ? ERROR_SUCCESS : GetLastError();
}

void ZephPluginHttpRequestThread::Report(HttpRequestCallbackStatus status, unsigned value,
                                         unsigned char* data) {
  // A window that is gone can take no report: it would never be delivered.
  if (!IsWindow(m_window)) {
    delete[] data;
    return;
  }
  auto* report = new (std::nothrow) RequestReport(this, status, value, data);
  if (!report) {
    delete[] data;
    return;
  }
  ZephPluginThreadAsyncCall::Call(m_window, &RequestReport::Deliver, report);
}

void ZephPluginHttpRequestThread::PrepareHeaders() {
  if (m_headers.IsEmpty()) return;
  if (m_decode) {
    BOOL on = TRUE;
    InternetSetOptionW(m_request.get(), INTERNET_OPTION_HTTP_DECODING, &on, sizeof on);
  }
  // Before the send: the request that carries the cookies sees them stored.
  if (m_storeCookies) StoreCookies(m_url, m_headers);
  HttpAddRequestHeadersW(m_request.get(), m_headers.GetWideCharPtr(), static_cast<DWORD>(-1),
                         HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
}

void ZephPluginHttpRequestThread::Run() {
  HINTERNET request = m_request.get();
  PrepareHeaders();
  bool sent = false;
  for (;;) {
    const DWORD error = Send();
    if (error != ERROR_SUCCESS) {
      m_finalStatus = error;
      if (m_secure && zephhttp::IsCertificateError(error) && zephhttp::TakeRetry(m_retries)) {
        if (InternetErrorDlg(m_window, request, error, zephhttp::kDialogFlags, nullptr) == ERROR_SUCCESS) {
          continue;
        }
      } else if (error == ERROR_INTERNET_FORCE_RETRY) {
        continue;
      }
      break;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    m_finalStatus = status;
    sent = true;
    if (zephhttp::IsAuthenticationStatus(status)) {
      // The denial's own body is of no use.
      char drain[kDrainChunk];
      DWORD read = 0;
      while (InternetReadFile(request, drain, sizeof drain, &read) && read > 0) {
      }
      if (zephhttp::TakeRetry(m_retries)) {
        const DWORD answer = InternetErrorDlg(m_window, request, ERROR_INTERNET_INCORRECT_PASSWORD,
                                              zephhttp::kDialogFlags, nullptr);
        if (answer == ERROR_SUCCESS || answer == ERROR_INTERNET_FORCE_RETRY) {
          sent = false;
          continue;
        }
      }
    }
    break;
  }

  if (sent) {
    // 127 bytes announced, in a buffer that holds them and a terminator.
    DWORD bytes = kHeaderProbeBytes;
    auto* headers = new (std::nothrow) unsigned char[kHeaderProbeBytes + sizeof(wchar_t)]();
    if (headers && !HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers, &bytes, nullptr)) {
      delete[] headers;
      headers = nullptr;
      if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        headers = new (std::nothrow) unsigned char[bytes + sizeof(wchar_t)]();
        if (headers && !HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers, &bytes, nullptr)) {
          delete[] headers;
          headers = nullptr;
        }
      }
    }
    if (headers) Report(HttpRequestCallbackStatus_Headers, bytes, headers);
  }

  if (m_finalStatus == HTTP_STATUS_OK) {
    Report(HttpRequestCallbackStatus_Status200, 0, nullptr);
    DWORD length = 0;
    DWORD size = sizeof length;
    if (HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size,
                       nullptr)) {
      Report(HttpRequestCallbackStatus_ContentLength, length, nullptr);
    }
  } else {
    Report(HttpRequestCallbackStatus_Failed, m_finalStatus, nullptr);
  }

  if (sent) {
    DWORD available = 0;
    while (InternetQueryDataAvailable(request, &available, 0, 0) && available > 0) {
      auto* block = new (std::nothrow) unsigned char[available];
      if (!block) break;
      DWORD read = 0;
      if (!InternetReadFile(request, block, available, &read) || read == 0) {
        delete[] block;
        break;
      }
      Report(HttpRequestCallbackStatus_BodyBlock, read, block);
    }
  }

  Report(HttpRequestCallbackStatus_End, m_finalStatus == HTTP_STATUS_OK ? 0 : m_finalStatus, nullptr);
}

ZephPluginHttpRequest::ZephPluginHttpRequest() : m_worker(new (std::nothrow) ZephPluginHttpRequestThread) {}

ZephPluginHttpRequest::~ZephPluginHttpRequest() {
  if (m_worker) m_worker->Release();
}

void ZephPluginHttpRequest::SetWindowHandle(HWND window) {
  if (m_worker) m_worker->m_window = window;
}

void ZephPluginHttpRequest::SetRetryAttemptCount(unsigned long count) {
  if (m_worker) m_worker->m_retries = static_cast<int>(count);
}

void ZephPluginHttpRequest::SetConnectionMode(HttpRequestConnectionMode mode, const ZephPluginString& proxy,
                                              const ZephPluginString& proxyBypass) {
  if (!m_worker) return;
  m_worker->m_connectionMode = mode;
  m_worker->m_proxy = proxy;
  m_worker->m_proxyBypass = proxyBypass;
}

long long ZephPluginHttpRequest::CookiesStoredOnThisThreadForTesting() { return t_cookiesStored; }

int ZephPluginHttpRequest::SendRequest(const ZephPluginString& verb, const ZephPluginString& url,
                                       const ZephPluginString& headers, unsigned char* body,
                                       unsigned bodySize, HttpRequestCallback callback, void* userData,
                                       bool wait) {
  ZephPluginHttpRequestThread* worker = m_worker;
  // Without a window no report could be delivered, and a wait would never end.
  if (!worker || verb.IsEmpty() || url.IsEmpty() || !callback || !IsWindow(worker->m_window)) return -1;
  if (worker->m_session.valid() || worker->m_callback) return -1;  // one request per object

  // Only URLs the system's calls take whole; the parts come back as places in
  // the URL, not copied into buffers: the system copies a file URL's path
  // into a buffer of MAX_PATH characters of its own and overruns it.
  if (url.GetLength() > ZephPluginUrl::kMaxLength) return -1;
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = 1;
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = 1;
  if (!InternetCrackUrlW(url.GetWideCharPtr(), 0, 0, &parts)) return -1;
  if (parts.dwHostNameLength > INTERNET_MAX_HOST_NAME_LENGTH) return -1;
  ZephPluginString host;
  if (parts.lpszHostName) host.Assign(parts.lpszHostName, static_cast<int>(parts.dwHostNameLength));

  const bool noCookie = Contains(headers, kNoCookie);
  DWORD flags = zephhttp::kRequestFlags;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) {
    worker->m_secure = true;
    flags |= INTERNET_FLAG_SECURE;
  }
  if (noCookie) flags |= INTERNET_FLAG_NO_COOKIES;
  ZephPluginString object;
  if (parts.lpszUrlPath) object.Assign(parts.lpszUrlPath, static_cast<int>(parts.dwUrlPathLength));
  if (parts.lpszExtraInfo) {
    object = object + ZephPluginString(parts.lpszExtraInfo, static_cast<int>(parts.dwExtraInfoLength));
  }

  worker->m_sendBody = verb.EqualsIgnoreCase(L"POST");
  if (worker->m_sendBody && body && bodySize > 0) {
    worker->m_body = new (std::nothrow) unsigned char[bodySize];
    if (!worker->m_body) return -1;
    std::memcpy(worker->m_body, body, bodySize);
    worker->m_bodySize = bodySize;
  }

  worker->m_session.reset(InternetOpenW(zephhttp::kAgentName, zephhttp::AccessType(worker->m_connectionMode),
                                        zephhttp::OrNull(worker->m_proxy.GetWideCharPtr()),
                                        zephhttp::OrNull(worker->m_proxyBypass.GetWideCharPtr()), 0));
  if (!worker->m_session.valid()) return -1;
  worker->m_connection.reset(InternetConnectW(worker->m_session.get(), host.GetWideCharPtr(), parts.nPort,
                                              nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!worker->m_connection.valid()) return -1;
  worker->m_request.reset(HttpOpenRequestW(
      worker->m_connection.get(), verb.GetWideCharPtr(), object.GetWideCharPtr(), /*lpszVersion=*/nullptr,
      /*lpszReferrer=*/nullptr, /*lplpszAcceptTypes=*/nullptr, flags, 0));
  if (!worker->m_request.valid()) return -1;

  if (!headers.IsEmpty()) {
    worker->m_decode = Contains(headers, kDecode);
    worker->m_storeCookies = !noCookie && Contains(headers, L"Cookie:");
    worker->m_url = url;
    worker->m_headers = headers;
    if (worker->m_headers.GetLength() != headers.GetLength()) return -1;
  }

  if (wait) {
    worker->m_done = new (std::nothrow) ZephPluginEvent;
    if (!worker->m_done) return -1;
  }
  worker->m_callback = callback;
  worker->m_userData = userData;
  // The callback may delete this facade while the wait dispatches messages.
  worker->AddRef();
  worker->Start();
  int result = 0;
  if (!worker->m_thread) {
    result = -1;  // no thread: no report will ever come
  } else if (wait) {
    // The end is delivered through the window: a watch ends the wait when the
    // window goes first. (The wait's own time-out cannot tell: it restarts
    // with every message this thread dispatches.)
    WindowWatch watch{worker->m_window, worker->m_done, false};
    {
      ZephPluginTimer check(kWindowCheckMs, &WindowWatch::Check, &watch, true);
      worker->m_done->Wait(0);
    }  // the check is stopped, a running one waited for
    if (worker->m_ended) {
      result = worker->m_finalStatus == HTTP_STATUS_OK ? 0 : static_cast<int>(worker->m_finalStatus);
    } else {
      result = -1;
    }
  }
  worker->Release();
  return result;
}
