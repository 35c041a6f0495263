#include "ZephPluginHttpAsyncRequest.h"

#include <map>
#include <mutex>
#include <new>

#include "ZephPluginHttpInternet.h"
#include "ZephPluginLogTrace.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephPluginThread.h"
#include "ZephPluginUrl.h"

namespace {
using zephhttp::kTraceChannel;

constexpr DWORD kReadBufferSize = 4096;
constexpr DWORD kTimeoutMs = 36000000;  // 10 hours: a slow server is not an error

enum State {
  kSend = 0,
  kSendWithBody = 1,
  kWriteBody = 2,
  kEndRequest = 3,
  kReceive = 4,
  kDeliver = 5,
  kDone = 6,
};

// A completion reported by WinINet, on its way to the main thread.
struct Completion {
  void* request;
  unsigned long long serial;  // which request lived at that address
  unsigned long error;
};

DWORD ErrorOf(BOOL ok) { return ok ? ERROR_SUCCESS : GetLastError(); }

HINTERNET AsHandle(void* handle) { return static_cast<HINTERNET>(handle); }

void CloseInternet(void*& handle) {
  if (handle) {
    // Child handles inherit the session's callback: each one loses it before closing.
    InternetSetStatusCallbackW(AsHandle(handle), nullptr);
    InternetCloseHandle(AsHandle(handle));
  }
  handle = nullptr;
}

// Requests alive now, each with a serial number of its own. A completion
// queued for the main thread before its request was deleted must find it gone,
// even when a new request has taken the same address meanwhile.
std::mutex g_liveMutex;
unsigned long long g_lastSerial = 0;
struct LiveRequest {
  unsigned long long serial;
  void* handle;  // its WinINet request handle, once opened
};
std::map<const void*, LiveRequest>& LiveRequests() {
  static std::map<const void*, LiveRequest> live;
  return live;
}

void SetLive(const void* request, bool live) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  try {
    if (live) {
      LiveRequests()[request] = LiveRequest{++g_lastSerial, nullptr};
    } else {
      LiveRequests().erase(request);
    }
  } catch (...) {
  }
}

void SetLiveHandle(const void* request, void* handle) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  auto found = LiveRequests().find(request);
  if (found != LiveRequests().end()) found->second.handle = handle;
}

// 0 when no request lives at that address, or when the one there now is not
// the one whose handle reports (a handle of a request deleted since).
unsigned long long SerialOf(const void* request, void* handle = nullptr) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  auto found = LiveRequests().find(request);
  if (found == LiveRequests().end()) return 0;
  if (handle && found->second.handle && found->second.handle != handle) return 0;
  return found->second.serial;
}

// Buffers of requests deleted while WinINet still had their request handle,
// by that handle: freed when WinINet says the handle is closing, its last
// word about it, after which it touches none of them.
std::map<void*, void*>& Orphans() {
  static std::map<void*, void*> orphans;
  return orphans;
}

// The raw response headers, 8-bit, lines separated by CR LF: asked first
// with a 2-byte buffer for their size. The WinINet error, or 0.
DWORD ReadRawHeaders(HINTERNET request, ZephPluginString& headers) {
  char probe[2];
  DWORD length = sizeof probe;
  if (HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, probe, &length, nullptr)) {
    headers.Assign(probe, static_cast<int>(length), false);
    return ERROR_SUCCESS;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_INSUFFICIENT_BUFFER) return error;
  char* text = new (std::nothrow) char[length + 1]();
  if (!text) return ERROR_NOT_ENOUGH_MEMORY;
  DWORD size = length + 1;
  const DWORD result = HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, text, &size, nullptr)
                           ? ERROR_SUCCESS
                           : GetLastError();
  if (result == ERROR_SUCCESS) headers.Assign(text, static_cast<int>(size < length ? size : length), false);
  delete[] text;
  return result;
}

// The URL as traced: a password in it is never written out.
ZephPluginString WithoutPassword(const ZephPluginString& url) {
  const int scheme = url.IndexOf(L"://", 0);
  if (scheme < 0) return url;
  const int start = scheme + 3;
  int end = url.IndexOf(L"/", start);
  if (end < 0) end = url.GetLength();
  const int at = url.IndexOf(L"@", start);
  if (at < 0 || at >= end) return url;
  const int colon = url.IndexOf(L":", start);
  if (colon < 0 || colon >= at) return url;
  return url.SubString(0, colon + 1) + L"***" + url.SubString(at, -1);
}

}  // namespace

struct ZephPluginHttpAsyncRequest::Transfer {
  ZephPluginMemoryBuffer* body = nullptr;  // POST only
  unsigned char buffer[kReadBufferSize];
  DWORD bytes = 0;
  ~Transfer() { delete body; }
};

ZephPluginHttpAsyncRequest::ZephPluginHttpAsyncRequest()
    : m_window(nullptr),
      m_session(nullptr),
      m_connection(nullptr),
      m_request(nullptr),
      m_state(kSend),
      m_connectionMode(HttpRequestConnectionMode_Preconfigured),
      m_retries(-1),
      m_secure(false),
      m_headersDelivered(false),
      m_onDone(nullptr),
      m_userData(nullptr),
      m_sink(nullptr),
      m_transfer(new (std::nothrow) Transfer) {
  SetLive(this, true);
  ZephPluginLogTrace::TraceEx(kTraceChannel, "new HttpAsyncRequest\r\n");
}

ZephPluginHttpAsyncRequest::~ZephPluginHttpAsyncRequest() {
  SetLive(this, false);
  // No completion may reach this object once it is gone.
  if (m_session) InternetSetStatusCallbackW(AsHandle(m_session), nullptr);
  if (m_request && m_transfer) {
    // A read or write may still be under way into these buffers: they go
    // when WinINet reports the handle closing, which needs its callback.
    bool kept = false;
    {
      std::lock_guard<std::mutex> lock(g_liveMutex);
      try {
        Orphans()[m_request] = m_transfer;
        kept = true;
      } catch (...) {
      }
    }
    if (kept) {
      m_transfer = nullptr;
      InternetCloseHandle(AsHandle(m_request));
      m_request = nullptr;
    }
  }
  CloseInternet(m_request);
  CloseInternet(m_connection);
  CloseInternet(m_session);
  delete m_transfer;
  if (m_sink) m_sink->Release();
  ZephPluginLogTrace::TraceEx(kTraceChannel, "~HttpAsyncRequest\r\n");
}

void ZephPluginHttpAsyncRequest::SetWindowHandle(HWND window) { m_window = window; }

void ZephPluginHttpAsyncRequest::SetRetryAttemptCount(unsigned count) { m_retries = static_cast<int>(count); }

void ZephPluginHttpAsyncRequest::SetConnectionMode(HttpRequestConnectionMode mode,
                                                   const ZephPluginString& proxy,
                                                   const ZephPluginString& proxyBypass) {
  m_connectionMode = mode;
  m_proxy = proxy;
  m_proxyBypass = proxyBypass;
}

int ZephPluginHttpAsyncRequest::RestartState() const {
  return m_transfer && m_transfer->body ? kSendWithBody : kSend;
}

HRESULT ZephPluginHttpAsyncRequest::SendRequest(const ZephPluginString& verb, const ZephPluginString& url,
                                                const ZephPluginString& headers, unsigned char* body,
                                                unsigned bodySize,
                                                void (*onDone)(void* userData, ZephPluginHttpResponse* sink),
                                                void* userData, ZephPluginHttpResponse* sink) {
  // One request per object: a second one would leak the first one's handles.
  if (!onDone || m_session || m_onDone || !m_transfer) return E_FAIL;
  ZephPluginLogTrace::TraceEx(kTraceChannel, "SendRequest\r\n");
  ZephPluginLogTrace::TraceEx(kTraceChannel, "  VERB : '%s'\r\n", verb.GetCharPtr());
  ZephPluginLogTrace::TraceEx(kTraceChannel, "  URL : '%s'\r\n", WithoutPassword(url).GetCharPtr());
  m_state = kSend;

  if (verb.EqualsIgnoreCase(L"POST")) {
    ZephPluginMemoryBuffer*& copy = m_transfer->body;
    copy = new (std::nothrow) ZephPluginMemoryBuffer;
    if (!copy) return E_FAIL;
    if (body && bodySize) {
      copy->Append(body, bodySize);
      if (copy->GetSize() != bodySize) return E_FAIL;
    }
    m_state = kSendWithBody;  // a POST without body sends an empty one
  }

  m_onDone = onDone;
  m_userData = userData;
  if (sink) {
    sink->AddRef();
  } else {
    sink = new (std::nothrow) ZephPluginHttpResponse;
    if (!sink) return E_FAIL;
  }
  m_sink = sink;

  ZephPluginString scheme, user, password, host, path, query, fragment;
  int port = -1;
  if (FAILED(ZephPluginUrl::CrackUrl(url, scheme, user, password, host, port, path, query, fragment, nullptr,
                                     nullptr))) {
    return E_FAIL;
  }
  DWORD flags = zephhttp::kRequestFlags;
  if (scheme.Equals(L"HTTPS")) {
    m_secure = true;
    flags |= INTERNET_FLAG_SECURE;
  } else if (!scheme.Equals(L"HTTP")) {
    return E_FAIL;
  }
  if (port < 0 || port > 65535) return E_FAIL;
  ZephPluginString object = path;
  if (!query.IsEmpty()) object = object + L"?" + query;

  ZephPluginLogTrace::TraceEx(kTraceChannel, "=> InternetOpen\r\n");
  m_session = InternetOpenW(zephhttp::kAgentName, zephhttp::AccessType(m_connectionMode),
                            zephhttp::OrNull(m_proxy.GetWideCharPtr()),
                            zephhttp::OrNull(m_proxyBypass.GetWideCharPtr()), INTERNET_FLAG_ASYNC);
  if (!m_session) {
    ZephPluginLogTrace::TraceEx(kTraceChannel, "InternetOpen has failed (%d)\r\n",
                                static_cast<int>(GetLastError()));
    return E_FAIL;
  }
  DWORD timeout = kTimeoutMs;
  if (!InternetSetOptionW(AsHandle(m_session), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout)) {
    ZephPluginLogTrace::TraceEx(kTraceChannel, "Receive request timeout error (%d)\r\n",
                                static_cast<int>(GetLastError()));
  }
  if (!InternetSetOptionW(AsHandle(m_session), INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout)) {
    ZephPluginLogTrace::TraceEx(kTraceChannel, "Send request timeout error (%d)\r\n",
                                static_cast<int>(GetLastError()));
  }
  ZephPluginLogTrace::TraceEx(kTraceChannel, "=> InternetSetStatusCallback\r\n");
  if (InternetSetStatusCallbackW(AsHandle(m_session), &ZephPluginHttpAsyncRequest::InternetStatusCallback) ==
      INTERNET_INVALID_STATUS_CALLBACK) {
    ZephPluginLogTrace::TraceEx(kTraceChannel, "InternetSetStatusCallback has failed (%d)\r\n",
                                static_cast<int>(GetLastError()));
    return E_FAIL;
  }

  const auto context = reinterpret_cast<DWORD_PTR>(this);
  ZephPluginLogTrace::TraceEx(kTraceChannel, "=> InternetConnect\r\n");
  m_connection =
      InternetConnectW(AsHandle(m_session), host.GetWideCharPtr(), static_cast<INTERNET_PORT>(port), nullptr,
                       nullptr, INTERNET_SERVICE_HTTP, 0, context);
  if (!m_connection) {
    ZephPluginLogTrace::TraceEx(kTraceChannel, "InternetConnect has failed (%d)\r\n",
                                static_cast<int>(GetLastError()));
    return E_FAIL;
  }
  ZephPluginLogTrace::TraceEx(kTraceChannel, "=> HttpOpenRequest\r\n");
  m_request = HttpOpenRequestW(AsHandle(m_connection), verb.GetWideCharPtr(), object.GetWideCharPtr(),
                               /*lpszVersion=*/nullptr, /*lpszReferrer=*/nullptr,
                               /*lplpszAcceptTypes=*/nullptr, flags, context);
  if (!m_request) {
    ZephPluginLogTrace::TraceEx(kTraceChannel, "HttpOpenRequest has failed (%d)\r\n",
                                static_cast<int>(GetLastError()));
    return E_FAIL;
  }
  SetLiveHandle(this, m_request);

  if (!headers.IsEmpty() &&
      !HttpAddRequestHeadersW(AsHandle(m_request), headers.GetWideCharPtr(), static_cast<DWORD>(-1),
                              HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
    ZephPluginLogTrace::TraceEx(kTraceChannel, "HttpAddRequestHeaders has failed (%d)\r\n",
                                static_cast<int>(GetLastError()));
  }
  return HandleRequest(ERROR_SUCCESS);
}

void CALLBACK ZephPluginHttpAsyncRequest::InternetStatusCallback(void* handle, unsigned long long context,
                                                                 unsigned long status, void* info,
                                                                 unsigned long) {
  if (status == INTERNET_STATUS_HANDLE_CLOSING) {
    Transfer* orphan = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_liveMutex);
      auto found = Orphans().find(handle);
      if (found != Orphans().end()) {
        orphan = static_cast<Transfer*>(found->second);
        Orphans().erase(found);
      }
    }
    delete orphan;
    return;
  }
  if (status != INTERNET_STATUS_REQUEST_COMPLETE) return;
  void* request = reinterpret_cast<void*>(context);
  const unsigned long long serial = SerialOf(request, handle);
  if (!serial) return;  // a request that is already gone
  const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
  auto* completion = new (std::nothrow)
      Completion{request, serial, result ? result->dwError : ERROR_INTERNET_INTERNAL_ERROR};
  if (!completion) return;
  ZephPluginThread::CallOnMainThread(&ZephPluginHttpAsyncRequest::HandleRequestOnMainThread, completion,
                                     false);
}

void ZephPluginHttpAsyncRequest::HandleRequestOnMainThread(void* message) {
  auto* completion = static_cast<Completion*>(message);
  auto* request = static_cast<ZephPluginHttpAsyncRequest*>(completion->request);
  const bool live = SerialOf(request) == completion->serial;
  const unsigned long error = completion->error;
  delete completion;
  if (live) request->HandleRequest(error);
}

HRESULT ZephPluginHttpAsyncRequest::HandleRequest(unsigned long error) {
  if (!m_request) return E_FAIL;
  HINTERNET request = AsHandle(m_request);

  if (m_secure && zephhttp::IsCertificateError(error)) {
    const DWORD answer = InternetErrorDlg(m_window, request, error, zephhttp::kDialogFlags, nullptr);
    if (answer == ERROR_SUCCESS || answer == ERROR_INTERNET_FORCE_RETRY) {
      m_state = RestartState();
      error = ERROR_SUCCESS;
    } else {
      m_sink->SetError(L"SSL Error", error);
    }
  }

  while (error == ERROR_SUCCESS && m_state != kDone) {
    switch (m_state) {
      case kSend:
        ZephPluginLogTrace::TraceEx(kTraceChannel, "REQ_STATE_SEND_REQ\r\n");
        m_state = kReceive;
        error = ErrorOf(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
        break;
      case kSendWithBody: {
        ZephPluginLogTrace::TraceEx(kTraceChannel, "REQ_STATE_SEND_REQ_WITH_BODY\r\n");
        m_state = kWriteBody;
        INTERNET_BUFFERSW buffers{};
        buffers.dwStructSize = sizeof buffers;
        buffers.dwBufferTotal = m_transfer->body->GetSize();
        error = ErrorOf(HttpSendRequestExW(request, &buffers, nullptr, 0, reinterpret_cast<DWORD_PTR>(this)));
        break;
      }
      case kWriteBody:
        ZephPluginLogTrace::TraceEx(kTraceChannel, "REQ_STATE_POST_SEND_DATA\r\n");
        m_state = kEndRequest;
        // The body and the count written must outlive a pending write.
        if (m_transfer->body->GetSize() > 0) {
          error = ErrorOf(InternetWriteFile(request, m_transfer->body->GetData(false),
                                            m_transfer->body->GetSize(), &m_transfer->bytes));
        }
        break;
      case kEndRequest:
        ZephPluginLogTrace::TraceEx(kTraceChannel, "REQ_STATE_POST_COMPLETE\r\n");
        m_state = kReceive;
        error = ErrorOf(HttpEndRequestW(request, nullptr, 0, reinterpret_cast<DWORD_PTR>(this)));
        break;
      case kReceive: {
        ZephPluginLogTrace::TraceEx(kTraceChannel, "REQ_STATE_RESPONSE_RECV_DATA\r\n");
        if (!m_headersDelivered) {
          DWORD status = 0;
          DWORD size = sizeof status;
          HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
          ZephPluginLogTrace::TraceEx(kTraceChannel, "StatusCode : %d\r\n", static_cast<int>(status));
          if (zephhttp::IsAuthenticationStatus(status) && zephhttp::TakeRetry(m_retries)) {
            const DWORD answer = InternetErrorDlg(m_window, request, ERROR_INTERNET_INCORRECT_PASSWORD,
                                                  zephhttp::kDialogFlags, nullptr);
            if (answer == ERROR_SUCCESS || answer == ERROR_INTERNET_FORCE_RETRY) {
              m_state = RestartState();
              continue;
            }
          }
          ZephPluginString text;
          error = ReadRawHeaders(request, text);
          if (error != ERROR_SUCCESS) break;
          m_sink->SetResponseHeaders(text);
          m_headersDelivered = true;
        }
        m_state = kDeliver;
        m_transfer->bytes = 0;
        error = ErrorOf(InternetReadFile(request, m_transfer->buffer, kReadBufferSize, &m_transfer->bytes));
        break;
      }
      case kDeliver:
        ZephPluginLogTrace::TraceEx(kTraceChannel, "REQ_STATE_RESPONSE_WRITE_DATA\r\n");
        if (m_transfer->bytes > 0) {
          m_state = kReceive;
          m_sink->SetBodyBlock(m_transfer->buffer, m_transfer->bytes);
        } else {
          m_state = kDone;
        }
        break;
      default:
        m_state = kDone;
        break;
    }
  }

  if (error == ERROR_IO_PENDING) return S_OK;  // the status callback resumes on the main thread
  // The owner may delete this object in onDone: nothing of it is used after.
  ZephPluginHttpResponse* sink = m_sink;
  sink->EndResponse();
  m_onDone(m_userData, sink);
  return S_OK;
}
