// Stand-in for the outside 3D viewer program: speaks the viewer side of the
// protocol with a plug-in instance, as a real viewer would.
//   ZephFakeViewer [-object] "-ipc <channel id>" | -ipc <channel id> [...]
// Environment (the instance passes its own on):
//   ZEPHFAKEVIEWER_REPORT  file that receives one UTF-8 line per event
//   ZEPHFAKEVIEWER_MODE    "exit:<code>" ends at once with that code; "http:<url>"
//                          also asks the plug-in for that URL; otherwise it
//                          connects and serves until detached. Misbehaviours
//                          at chosen moments (each once):
//                          "event-on-property" fires the event "Busy" while
//                          it answers the first IPC_Q2_SetProperty;
//                          "send-on-property" sends the registered message
//                          "ZephFakeViewerEvent" to the plug-in window's
//                          parent then; "event-on-connect" fires "Busy" while
//                          the plug-in asks its object for IDispatch;
//                          "hang-on-detach" reports "hang" and stops
//                          answering at IPC_Q2_Detach;
//                          "hang-on-response:<url>" asks for that URL as
//                          "http:" does, and reports "hang" and stops
//                          answering at the first call of the response (at
//                          IPC_Q2_Detach it first waits for that call,
//                          answering others meanwhile);
//                          "hang-on-property" reports "hang" and stops
//                          answering at the first IPC_Q2_SetProperty (at
//                          IPC_Q2_Detach it first waits for that call,
//                          answering others meanwhile);
//                          "hang-after-detach" answers IPC_Q2_Detach, then
//                          reports "hang" and stops answering;
//                          "event-then-hang-on-property" and
//                          "event-then-hang-on-connect" fire "Busy" as
//                          "event-on-property" and "event-on-connect" do,
//                          then report "hang" and stop answering inside
//                          that call;
//                          "event-object" fires "Busy" with an object of its
//                          own (method "Name" answers "viewer-object" and
//                          reports "object called") while it answers the
//                          first IPC_Q2_SetProperty, and once that call has
//                          returned, reports "hang" and stops answering;
//                          "body-count" reports only "body <n>" (the count
//                          of blocks) for each body block.
// Reports "pid <process id>" when it starts serving.
// Publishes its own object (IPC_Q2_SetProperty, IPC_Q2_Detach and the
// IPC_Http_* sink methods), reaches the plug-in's object by the channel id,
// asks for the window, connects, reads DocumentFile and stops the loading
// animation. Exits with 0 after IPC_Q2_Detach, 2 when COM does not start, 3
// when the plug-in cannot be reached, 4 when no detach came.
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "ZephPluginROTObject.h"

namespace {

std::wstring g_report;
std::wstring g_mode;
bool g_detached = false;
// A call of the response to its own request has come.
bool g_responseCalled = false;
// An IPC_Q2_SetProperty has come.
bool g_propertyCalled = false;
// The plug-in's object once reached, and its window once known.
ZephPluginROTObject* g_plugin = nullptr;
HWND g_window = nullptr;
// The message this process posts itself to stop answering once the call
// under way has returned.
constexpr UINT kHangLater = WM_APP + 1;

void Report(const std::wstring& line) {
  if (g_report.empty()) return;
  FILE* file = _wfopen(g_report.c_str(), L"ab");
  if (!file) return;
  const ZephPluginString text(line.c_str());
  std::fprintf(file, "%s\n", text.GetUTF8CharPtr());
  std::fclose(file);
}

std::wstring Hex(long value) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%08lx", static_cast<unsigned long>(value));
  return text;
}

std::wstring FromBstr(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// True the first time the mode `name` is asked about.
bool FirstTime(const wchar_t* name) {
  static std::wstring done;
  if (g_mode != name || done == name) return false;
  done = name;
  return true;
}

bool HangsOnResponse() { return g_mode.rfind(L"hang-on-response:", 0) == 0; }

// Answers nothing, not even COM's own calls, until the test ends this process.
// The limit, longer than the tests' patience (a test's wait on a hanging
// viewer fails before the hang ends), only guards against an orphaned viewer.
void Hang() {
  Report(L"hang");
  Sleep(300000);
}

// A call of the response: in "hang-on-response" mode the first one hangs.
void ResponseCalled() {
  const bool first = !g_responseCalled;
  g_responseCalled = true;
  if (first && HangsOnResponse()) Hang();
}

// Dispatches this thread's messages (and so the calls made to this process)
// until `done` holds; the limit is a guard against an orphaned viewer when a
// test process dies, not a timing.
void ServeUntil(const bool& done) {
  const ULONGLONG deadline = GetTickCount64() + 120000;
  while (!done && GetTickCount64() < deadline) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!message.hwnd && message.message == kHangLater) Hang();
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// Fires the event "Busy" at the plug-in while this process is inside a call,
// passing `object` (may be null) as both objects of the event.
void FireBusy(const wchar_t* moment, IDispatch* object = nullptr) {
  if (!g_plugin) return;
  VARIANT args[4];
  V_VT(&args[0]) = VT_BSTR;
  V_BSTR(&args[0]) = SysAllocString(L"Busy");
  V_VT(&args[1]) = VT_BSTR;
  V_BSTR(&args[1]) = SysAllocString(moment);
  V_VT(&args[2]) = VT_DISPATCH;
  V_DISPATCH(&args[2]) = object;
  V_VT(&args[3]) = VT_DISPATCH;
  V_DISPATCH(&args[3]) = object;
  DISPPARAMS params{args, nullptr, 4, 0};
  const HRESULT hr = g_plugin->Invoke(L"IPC_Process_ThrowEvent", DISPATCH_METHOD, &params, nullptr);
  SysFreeString(V_BSTR(&args[0]));
  SysFreeString(V_BSTR(&args[1]));
  Report(L"fired " + std::wstring(moment) + L" " + std::to_wstring(static_cast<long>(hr)));
}

// Sends "ZephFakeViewerEvent" to the plug-in window's parent from a thread of
// its own, and answers calls meanwhile, as a viewer whose window sends the
// page a message while it works.
void SendToPage() {
  HANDLE sender = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        SendMessageW(GetParent(g_window), RegisterWindowMessageW(L"ZephFakeViewerEvent"), 0, 0);
        return 0;
      },
      nullptr, 0, nullptr);
  if (!sender) return;
  while (MsgWaitForMultipleObjectsEx(1, &sender, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
         WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  CloseHandle(sender);
  Report(L"sent");
}

// The object the viewer passes with an event: "Name" answers a text.
class EventObject final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_count)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&m_count);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count != 1) return E_INVALIDARG;
    if (std::wcscmp(names[0], L"Name") != 0) {
      ids[0] = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    ids[0] = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (id != 1) return DISP_E_MEMBERNOTFOUND;
    Report(L"object called");
    if (result) {
      V_VT(result) = VT_BSTR;
      V_BSTR(result) = SysAllocString(L"viewer-object");
    }
    return S_OK;
  }

 private:
  LONG m_count = 1;
};

class ViewerObject final : public IDispatch {
 public:
  enum : DISPID { kSetProperty = 1, kDetach, kHeaders, kBody, kEnd };

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    // Only the plug-in asks for IDispatch: it is connecting.
    if (IsEqualIID(iid, IID_IDispatch) && FirstTime(L"event-on-connect")) FireBusy(L"connect");
    if (IsEqualIID(iid, IID_IDispatch) && FirstTime(L"event-then-hang-on-connect")) {
      FireBusy(L"connect");
      Hang();
    }
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_count)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&m_count);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count != 1) return E_INVALIDARG;
    static const struct {
      const wchar_t* name;
      DISPID id;
    } kMethods[] = {{L"IPC_Q2_SetProperty", kSetProperty},
                    {L"IPC_Q2_Detach", kDetach},
                    {L"IPC_Http_SetResponseHeaders", kHeaders},
                    {L"IPC_Http_SetBodyBlock", kBody},
                    {L"IPC_Http_EndResponse", kEnd}};
    for (const auto& method : kMethods) {
      if (std::wcscmp(names[0], method.name) == 0) {
        ids[0] = method.id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    if (!params) return E_POINTER;
    VARIANT* args = params->rgvarg;
    switch (id) {
      case kSetProperty:
        if (params->cArgs != 2 || V_VT(&args[0]) != VT_BSTR || V_VT(&args[1]) != VT_BSTR) return E_INVALIDARG;
        Report(L"property " + FromBstr(V_BSTR(&args[0])) + L"=" + FromBstr(V_BSTR(&args[1])));
        if (FirstTime(L"event-on-property")) FireBusy(L"property");
        if (FirstTime(L"event-then-hang-on-property")) {
          FireBusy(L"property");
          Hang();
        }
        if (FirstTime(L"event-object")) {
          auto* object = new EventObject;
          FireBusy(L"property", object);
          object->Release();
          PostThreadMessageW(GetCurrentThreadId(), kHangLater, 0, 0);
        }
        if (FirstTime(L"send-on-property") && g_window) SendToPage();
        g_propertyCalled = true;
        if (FirstTime(L"hang-on-property")) Hang();
        return S_OK;
      case kDetach:
        if (params->cArgs != 0) return E_INVALIDARG;
        if (FirstTime(L"hang-on-detach")) Hang();
        // Answers the plug-in's other calls until the response comes.
        if (HangsOnResponse()) ServeUntil(g_responseCalled);
        if (g_mode == L"hang-on-property") ServeUntil(g_propertyCalled);
        Report(L"detach");
        g_detached = true;
        return S_OK;
      case kHeaders:
        if (params->cArgs != 1 || V_VT(&args[0]) != VT_BSTR) return E_INVALIDARG;
        ResponseCalled();
        Report(L"headers " + FromBstr(V_BSTR(&args[0])));
        return S_OK;
      case kBody: {
        if (params->cArgs != 2 || V_VT(&args[0]) != VT_UI4 || V_VT(&args[1]) != VT_BSTR) return E_INVALIDARG;
        ResponseCalled();
        // The section lives only during this call: copy the block now.
        HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, V_BSTR(&args[1]));
        if (!section) return E_FAIL;
        const unsigned length = V_UI4(&args[0]);
        const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, length);
        std::string bytes;
        if (view) {
          bytes.assign(static_cast<const char*>(view), length);
          UnmapViewOfFile(view);
        }
        CloseHandle(section);
        if (!view) return E_FAIL;
        if (g_mode == L"body-count") {
          static long blocks = 0;
          Report(L"body " + std::to_wstring(++blocks));
          return S_OK;
        }
        const ZephPluginString text(bytes.c_str(), static_cast<int>(bytes.size()), true);
        Report(L"body " + std::wstring(text.GetWideCharPtr()));
        return S_OK;
      }
      case kEnd:
        ResponseCalled();
        Report(L"end");
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  LONG m_count = 1;
};

std::wstring ChannelId(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"-ipc" && i + 1 < argc) return argv[i + 1];
    if (argument.rfind(L"-ipc ", 0) == 0) return argument.substr(5);
  }
  return std::wstring();
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length && length < 1024 ? std::wstring(value, length) : std::wstring();
}

BSTR NewBstr(const std::wstring& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

HRESULT Call(ZephPluginROTObject* plugin, const wchar_t* method, VARIANT* args, unsigned count,
             VARIANT* result) {
  DISPPARAMS params{args, nullptr, count, 0};
  return plugin->Invoke(method, DISPATCH_METHOD, &params, result);
}

void Serve(ZephPluginROTObject* plugin, ViewerObject* self, const std::wstring& mode) {
  LONGLONG window = 0;
  VARIANT argument;
  V_VT(&argument) = VT_I8 | VT_BYREF;
  V_I8REF(&argument) = &window;
  HRESULT hr = Call(plugin, L"IPC_Process_GetWindowHandle", &argument, 1, nullptr);
  Report(L"window " + Hex(hr) + L" " + std::to_wstring(window));
  g_window = reinterpret_cast<HWND>(window);
  g_plugin = plugin;

  ZephPluginROTObject* published = nullptr;
  ZephPluginString ownId;
  if (FAILED(ZephPluginROTObject::Create(self, published)) || FAILED(published->GetID(ownId))) {
    Report(L"publish failed");
    delete published;
    return;
  }
  V_VT(&argument) = VT_BSTR;
  V_BSTR(&argument) = SysAllocString(ownId.GetWideCharPtr());
  hr = Call(plugin, L"IPC_Process_SetQ2IID", &argument, 1, nullptr);
  SysFreeString(V_BSTR(&argument));
  Report(L"connect " + Hex(hr));

  BSTR value = SysAllocString(L"");
  VARIANT query[3];
  V_VT(&query[0]) = VT_BSTR;
  V_BSTR(&query[0]) = SysAllocString(L"DocumentFile");
  V_VT(&query[1]) = VT_BSTR | VT_BYREF;
  V_BSTRREF(&query[1]) = &value;
  V_VT(&query[2]) = VT_UI4;
  V_UI4(&query[2]) = 1;
  hr = Call(plugin, L"IPC_Process_QueryProperty", query, 3, nullptr);
  Report(L"query " + Hex(hr) + L" " + FromBstr(value));
  SysFreeString(V_BSTR(&query[0]));
  SysFreeString(value);

  const size_t urlAt = mode.rfind(L"http:", 0) == 0 ? 5 : HangsOnResponse() ? 17 : 0;
  if (urlAt) {
    VARIANT request[5];
    V_VT(&request[0]) = VT_BSTR;
    V_BSTR(&request[0]) = SysAllocString(L"GET");
    V_VT(&request[1]) = VT_BSTR;
    V_BSTR(&request[1]) = NewBstr(mode.substr(urlAt));
    V_VT(&request[2]) = VT_BSTR;
    V_BSTR(&request[2]) = SysAllocString(L"Accept: */*");
    V_VT(&request[3]) = VT_BSTR;
    V_BSTR(&request[3]) = SysAllocStringByteLen("body", 4);
    V_VT(&request[4]) = VT_DISPATCH;
    V_DISPATCH(&request[4]) = self;
    hr = Call(plugin, L"IPC_Process_HttpRequest", request, 5, nullptr);
    Report(L"http " + Hex(hr));
    for (int i = 0; i < 4; ++i) SysFreeString(V_BSTR(&request[i]));
  }

  V_VT(&argument) = VT_BSTR;
  V_BSTR(&argument) = SysAllocString(L"ViewerShown");
  hr = Call(plugin, L"IPC_Process_StopAnimation", &argument, 1, nullptr);
  SysFreeString(V_BSTR(&argument));
  Report(L"ready " + Hex(hr));

  ServeUntil(g_detached);
  if (g_detached && FirstTime(L"hang-after-detach")) Hang();
  delete published;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  g_report = Environment(L"ZEPHFAKEVIEWER_REPORT");
  std::wstring line = L"args";
  for (int i = 1; i < argc; ++i) line += std::wstring(L" [") + argv[i] + L"]";
  Report(line);
  const std::wstring mode = Environment(L"ZEPHFAKEVIEWER_MODE");
  g_mode = mode;
  if (mode.rfind(L"exit:", 0) == 0) return _wtoi(mode.c_str() + 5);
  // A test may end a viewer that it left serving or hanging.
  Report(L"pid " + std::to_wstring(GetCurrentProcessId()));
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  int code = 3;
  ZephPluginROTObject* plugin = nullptr;
  if (SUCCEEDED(ZephPluginROTObject::Create(ChannelId(argc, argv).c_str(), plugin))) {
    auto* self = new ViewerObject;
    Serve(plugin, self, mode);
    g_plugin = nullptr;
    delete plugin;
    self->Release();
    code = g_detached ? 0 : 4;
  } else {
    Report(L"no plug-in");
  }
  CoUninitialize();
  return code;
}
