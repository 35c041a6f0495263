/*
 * Connects the viewer core to the browser: page events, HTTP requests, cookie reads and calls for
 * the browser's thread go out through the browser's functions, with GetNPP() naming the instance.
 * Window messages drive its life: the attach message sets the page's URL and then runs StartHook,
 * and WM_DESTROY ends the viewer's calls and the open requests. Wherever threads are stopped, the
 * requests are closed first, because a thread may be waiting for one of them.
 */
#include "ZephPluginInstanceGECKO.h"

#include <new>

#include "NPGeckoPluginBrowser.h"
#include "NPGeckoPluginHttpRequest.h"
#include "ZephPluginInstanceHttp.h"
#include "ZephPluginInstanceHttpRelay.h"
#include "ZephPluginLogTrace.h"
#include "ZephPluginMemoryBuffer.h"

ZephPluginInstanceGECKO::ZephPluginInstanceGECKO(void* browserData) : NPGeckoPluginInstance(browserData) {}

ZephPluginInstanceGECKO::~ZephPluginInstanceGECKO() = default;

HRESULT ZephPluginInstanceGECKO::GetPluginName(ZephPluginString& name) {
  name = L"<PluginName>";
  return S_OK;
}

HRESULT ZephPluginInstanceGECKO::GetEventListenersCount(int& count) {
  count = HasPageFunction(L"OnEvent") == S_OK ? 1 : 0;
  return S_OK;
}

HRESULT ZephPluginInstanceGECKO::ThrowEvent(const ZephPluginString& name, const ZephPluginString& data,
                                            IDispatch* first, IDispatch* second) {
  // The page's function gets four arguments each time. A null object leaves its slot as
  // constructed, so the second object stays in fourth place even without a first.
  ZephPluginVariant args[4];
  args[0].SetString(name);
  args[1].SetString(data);
  if (first) args[2].SetObject(first);
  if (second) args[3].SetObject(second);
  return CallPageFunction(L"OnEvent", args, 4);
}

HRESULT ZephPluginInstanceGECKO::HttpRequest(const ZephPluginString& verb, const ZephPluginString& url,
                                             const ZephPluginString& headers, const unsigned char* body,
                                             unsigned bodyLength, ZephPluginInstanceHttp* sink, bool wait) {
  if (!sink) return E_FAIL;
  // HEAD is answered by the relay alone, with no browser request and no extra reference on the
  // sink.
  if (verb.EqualsIgnoreCase(L"HEAD")) return ZephPluginInstanceHttpRelay::AnswerHead(sink);
  // Taken before the request is sent, so the sink is already held when the first report reaches
  // the callback.
  sink->AddRef();
  auto* request = new (std::nothrow) NPGeckoPluginHttpRequest(GetNPP());
  if (!request) {
    sink->Release();
    return E_OUTOFMEMORY;
  }
  // Zero means the request was taken and its end will drop the sink's reference. Our own reference
  // to the request goes right after, whatever the answer.
  const int answer = request->SendRequest(verb, url, headers, body, bodyLength,
                                          &ZephPluginInstanceHttpRelay::Callback, sink, wait);
  request->Release();
  if (answer != 0) {
    // Nothing reports, so no end drops the reference taken for the reports.
    sink->Release();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT ZephPluginInstanceGECKO::GetCookies(const ZephPluginString& url, ZephPluginMemoryBuffer*& cookies) {
  char* value = nullptr;
  uint32_t length = 0;
  if (NPGeckoPluginBrowser::GetValueForURL(GetNPP(), NPNURLVCookie, url.GetUTF8CharPtr(), &value, &length) !=
          NPERR_NO_ERROR ||
      !value) {
    return E_FAIL;
  }
  // An empty cookie value counts as none, but the browser still allocated it, so it is freed here
  // as on the other paths.
  if (length == 0) {
    NPGeckoPluginBrowser::MemFree(value);
    return E_FAIL;
  }
  auto* buffer = new (std::nothrow) ZephPluginMemoryBuffer;
  if (!buffer) {
    NPGeckoPluginBrowser::MemFree(value);
    return E_OUTOFMEMORY;
  }
  buffer->Append(reinterpret_cast<const unsigned char*>(value), length);
  NPGeckoPluginBrowser::MemFree(value);
  // Set only on success; the caller then owns the buffer.
  cookies = buffer;
  return S_OK;
}

void ZephPluginInstanceGECKO::CallOnBrowserThread(void (*fn)(void*), void* data) {
  ZephPluginLogTrace::TraceEx(L"GeckoPluginInfra", "NPN_PluginThreadAsyncCall 0x%p 0x%p 0x%p\r\n",
                              static_cast<void*>(GetNPP()), reinterpret_cast<void*>(fn), data);
  // The browser reports no result, so a caller cannot learn here whether fn will run; data has to
  // stay valid until it does.
  NPGeckoPluginBrowser::PluginThreadAsyncCall(GetNPP(), fn, data);
}

LRESULT ZephPluginInstanceGECKO::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           bool& callPrevious) {
  if (message == kAttachMessage) {
    ZephPluginString page;
    // The URL must be set before StartHook, which offers document names that are resolved relative
    // to the page.
    if (SUCCEEDED(GetPageUrl(page))) SetContainerUrl(page);
    StartHook();
  } else if (message == WM_DESTROY) {
    // A thread waiting for one of this instance's requests is woken before
    // the core joins it; no request starts afterwards. Their ends reach a
    // viewer that may no longer answer.
    EndViewerCalls();
    NPGeckoPluginHttpRequest::CloseInstance(GetNPP());
  }
  return ZephPluginInstance::OnMessage(window, message, wParam, lParam, callPrevious);
}

// Unlike the WM_DESTROY path, which leaves the threads to the base's message handling, this stops
// them itself.
void ZephPluginInstanceGECKO::StopBeforeDeletion() {
  // Threads waiting for a request are woken first, as when the window goes.
  EndViewerCalls();
  NPGeckoPluginHttpRequest::CloseInstance(GetNPP());
  StopThreads();
}
