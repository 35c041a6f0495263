// The instance under test: a host whose seven hooks record their calls and
// answer what the test sets, plus the windows a browser would give it.
#pragma once

#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ZephPluginInfraDisplay.h"
#include "ZephPluginInfraGDIPlus.h"
#include "ZephPluginInstance.h"
#include "ZephPluginInstanceHttp.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephPluginThreadAsyncCall.h"
#include "ZephTestSupport.h"

namespace vordatest {

struct HttpCall {
  std::wstring verb, url, headers;
  std::string body;
  bool wait = false;
};

class TestInstance : public ZephPluginInstance {
 public:
  // The threads call these hooks: they stop while the members are whole.
  ~TestInstance() override { StopThreads(); }

  HRESULT GetPluginName(ZephPluginString& name) override {
    name = L"TestPlugin";
    return S_OK;
  }
  HRESULT GetEventListenersCount(int& count) override {
    count = listeners;
    return listenersResult;
  }
  HRESULT ThrowEvent(const ZephPluginString& name, const ZephPluginString& data, IDispatch* first,
                     IDispatch* second) override {
    events.push_back(std::wstring(name.GetWideCharPtr()) + L"|" + data.GetWideCharPtr());
    eventObjects.push_back(first);
    eventObjects.push_back(second);
    return S_OK;
  }
  HRESULT GetViewerCommandLine(ZephPluginString& line, ZephPluginStringMap&) override {
    ++commandLineCalls;
    inCommandLine = true;
    // A slow registry: the page may go while the line is read.
    if (commandLineDelayMs) Sleep(commandLineDelayMs);
    // A registry that answers only once the test lets it (a hang guard, not a
    // timing: the test raises the event).
    if (commandLineGate) WaitForSingleObject(commandLineGate, zephtest::kPatienceMs);
    line = commandLine.c_str();
    commandLineReturned = true;
    return commandLineResult;
  }
  HRESULT HttpRequest(const ZephPluginString& verb, const ZephPluginString& url,
                      const ZephPluginString& headers, const unsigned char* body, unsigned bodyLength,
                      ZephPluginInstanceHttp* sink, bool wait) override {
    HttpCall call{
        verb.GetWideCharPtr(), url.GetWideCharPtr(), headers.GetWideCharPtr(),
        std::string(reinterpret_cast<const char*>(body ? body : reinterpret_cast<const unsigned char*>("")),
                    bodyLength),
        wait};
    httpCalls.push_back(call);
    if (FAILED(httpResult)) return httpResult;
    HRESULT hr = sink->SetResponseHeaders(L"Content-Length: 5\r\n");
    if (SUCCEEDED(hr) && !httpBody.empty()) {
      hr = sink->SetBodyBlock(reinterpret_cast<const unsigned char*>(httpBody.data()),
                              static_cast<unsigned>(httpBody.size()));
    }
    if (SUCCEEDED(hr)) hr = sink->EndResponse();
    return hr;
  }
  HRESULT GetCookies(const ZephPluginString& url, ZephPluginMemoryBuffer*& out) override {
    cookieUrls.push_back(url.GetWideCharPtr());
    if (FAILED(cookiesResult)) return cookiesResult;
    out = new ZephPluginMemoryBuffer;
    out->Append(reinterpret_cast<const unsigned char*>(cookies.data()),
                static_cast<unsigned>(cookies.size()));
    return S_OK;
  }
  void CallOnBrowserThread(void (*fn)(void*), void* data) override {
    ZephPluginThreadAsyncCall::Call(ProcessGetWindowHandle(), fn, data);
  }

  // What the hooks answer. The start-up and property threads read these, so
  // set them before the instance is given the window.
  std::wstring commandLine;
  HRESULT commandLineResult = S_OK;
  DWORD commandLineDelayMs = 0;
  // When set, the command-line hook waits until this event is raised.
  HANDLE commandLineGate = nullptr;
  int listeners = 0;
  HRESULT listenersResult = S_OK;
  std::string httpBody;
  HRESULT httpResult = S_OK;
  std::string cookies;
  HRESULT cookiesResult = S_OK;

  // What they were asked.
  std::atomic<int> commandLineCalls{0};
  std::atomic<bool> inCommandLine{false};
  std::atomic<bool> commandLineReturned{false};
  std::vector<HttpCall> httpCalls;
  std::vector<std::wstring> events;
  std::vector<IDispatch*> eventObjects;
  std::vector<std::wstring> cookieUrls;
};

// A hidden top-level "browser" window with the plug-in window as its child;
// both record the registered messages they receive.
class Windows {
 public:
  Windows() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Windows::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZephVordaTestWindow";
    RegisterClassW(&wc);
    parent = CreateWindowExW(0, wc.lpszClassName, L"page", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                             nullptr, wc.hInstance, nullptr);
    plugin = CreateWindowExW(0, wc.lpszClassName, L"plug-in", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent,
                             nullptr, wc.hInstance, nullptr);
    Current() = this;
  }
  ~Windows() {
    if (IsWindow(parent)) DestroyWindow(parent);
    Current() = nullptr;
  }

  struct Received {
    HWND window;
    std::wstring name;
    WPARAM wParam;
  };
  std::vector<Received> received;
  HWND parent = nullptr;
  HWND plugin = nullptr;

  const Received* Find(HWND window, const wchar_t* name) const {
    for (const Received& message : received) {
      if (message.window == window && message.name == name) return &message;
    }
    return nullptr;
  }

 private:
  static Windows*& Current() {
    static Windows* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 0xC000 && message <= 0xFFFF && Current()) {
      wchar_t name[128] = {};
      if (GetClipboardFormatNameW(message, name, 128)) Current()->received.push_back({window, name, wParam});
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

inline void Attach(ZephPluginInstance& instance, HWND window) {
  bool callPrevious = true;
  instance.OnMessage(window, ZephPluginInstance::kAttachMessage, 0, 0, callPrevious);
}

// The instance's stored value of `name` once the property thread has it.
inline bool WaitForProperty(ZephPluginInstance& instance, const wchar_t* name, std::wstring& value) {
  ZephPluginString stored;
  const bool found = zephtest::PumpUntil([&] { return instance.GetProperty(name, stored) == S_OK; });
  value = stored.GetWideCharPtr();
  return found;
}

// The test prefix has none of Wine's own fonts, so GDI+ cannot make its
// status-bar font (Tahoma); the Wine session's status-bar font becomes Arial
// (Liberation Sans). False when no usable font results.
inline bool EnsureUsableStatusFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return false;
  {
    Gdiplus::FontFamily family(metrics.lfStatusFont.lfFaceName);
    if (family.GetLastStatus() == Gdiplus::Ok) return true;
  }
  wcscpy_s(metrics.lfStatusFont.lfFaceName, L"Arial");
  if (!SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return false;
  Gdiplus::FontFamily family(metrics.lfStatusFont.lfFaceName);
  return family.GetLastStatus() == Gdiplus::Ok;
}

inline std::wstring DisplayText(ZephPluginInstance& instance) {
  return instance.GetDisplay() ? std::wstring(instance.GetDisplay()->GetText().GetWideCharPtr()) : L"<none>";
}

}  // namespace vordatest
