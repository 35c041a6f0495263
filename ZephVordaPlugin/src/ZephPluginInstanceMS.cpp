/*
 * Implements the parts of a plug-in instance that rest on WinINet and the browser's window: HTTP
 * requests, cookies and calls made through the window's thread. HttpRequest starts a request whose
 * reports reach the sink through the relay's Callback, and the sink's reference count ties the two
 * together. GetCookies returns a buffer that the caller then owns.
 */
#include "ZephPluginInstanceMS.h"

#include <wininet.h>

#include <new>
#include <vector>

#include "ZephPluginHttpRequest.h"
#include "ZephPluginInstanceHttp.h"
#include "ZephPluginInstanceHttpRelay.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephPluginThreadAsyncCall.h"
#include "ZephPluginUrl.h"

ZephPluginInstanceMS::ZephPluginInstanceMS() : m_documentFile(nullptr) {}

// SysFreeString accepts null, so a document file that was not set needs no check.
ZephPluginInstanceMS::~ZephPluginInstanceMS() { SysFreeString(m_documentFile); }

HRESULT ZephPluginInstanceMS::GetPluginName(ZephPluginString& name) {
  name = L"<PluginName>";
  return S_OK;
}

HRESULT ZephPluginInstanceMS::HttpRequest(const ZephPluginString& verb, const ZephPluginString& url,
                                          const ZephPluginString& headers, const unsigned char* body,
                                          unsigned bodyLength, ZephPluginInstanceHttp* sink, bool wait) {
  if (!sink) return E_FAIL;
  // A HEAD request does not reach the network: the relay gives the sink a fixed answer before a
  // request is set up.
  if (verb.EqualsIgnoreCase(L"HEAD")) return ZephPluginInstanceHttpRelay::AnswerHead(sink);
  ZephPluginHttpRequest request;
  request.SetWindowHandle(ProcessGetWindowHandle());
  // Taken before sending, because the end report, which releases it, may arrive while SendRequest
  // is still running.
  sink->AddRef();
  const int answer = request.SendRequest(verb, url, headers, const_cast<unsigned char*>(body), bodyLength,
                                         &ZephPluginInstanceHttpRelay::Callback, sink, wait);
  // -1: nothing was sent and nothing will report, so no end drops the
  // reference taken for the reports.
  if (answer == -1) sink->Release();
  return answer != 0 ? E_FAIL : S_OK;
}

HRESULT ZephPluginInstanceMS::GetCookies(const ZephPluginString& url, ZephPluginMemoryBuffer*& cookies) {
  ZephPluginString target = url;
  // A URL ending in "/shop" is asked for as "/shop/".
  if (!target.EndsWith(L"/")) target.Append(L"/", -1);
  // The viewer's URL: no longer than the system's URL calls take whole.
  if (target.GetLength() > ZephPluginUrl::kMaxLength) return E_FAIL;
  const char* ansiUrl = target.GetCharPtr();
  DWORD size = 0;
  // Without a buffer the call just reports the size needed.
  if (!InternetGetCookieA(ansiUrl, nullptr, nullptr, &size) || size == 0) return E_FAIL;
  // One zero byte more than reported, so the data stays terminated.
  std::vector<char> data(size + 1, 0);
  DWORD read = size;
  if (!InternetGetCookieA(ansiUrl, nullptr, data.data(), &read)) return E_FAIL;
  auto* buffer = new (std::nothrow) ZephPluginMemoryBuffer;
  if (!buffer) return E_OUTOFMEMORY;
  // Caps the count at the vector's size, whatever length the second call reports.
  buffer->Append(reinterpret_cast<const unsigned char*>(data.data()), read < size + 1 ? read : size + 1);
  // Set on success alone; the caller must delete the buffer.
  cookies = buffer;
  return S_OK;
}

void ZephPluginInstanceMS::CallOnBrowserThread(void (*fn)(void*), void* data) {
  ZephPluginThreadAsyncCall::Call(ProcessGetWindowHandle(), fn, data);
}
