#include "ZephPluginCommunicationLayerCOM.h"

#include <oleauto.h>

#include <functional>
#include <mutex>
#include <new>
#include <set>

#include "ZephPluginInstance.h"
#include "ZephPluginInstanceIPCObject.h"
#include "ZephPluginList.h"
#include "ZephPluginProperties.h"
#include "ZephPluginROTObject.h"
#include "ZephPluginThreadAsyncCall.h"

namespace {
std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<const ZephPluginCommunicationLayerCOM*>& LiveLayers() {
  static std::set<const ZephPluginCommunicationLayerCOM*> layers;
  return layers;
}

// The list SendProperty queues: the name, the value (both owned) and the layer.
void FreePropertyList(void* data) {
  auto* list = static_cast<ZephPluginList*>(data);
  delete static_cast<ZephPluginString*>(list->GetAt(0));
  delete static_cast<ZephPluginString*>(list->GetAt(1));
  delete list;
}

ULONGLONG SystemClock() { return GetTickCount64(); }
std::atomic<ZephPluginCommunicationLayerCOM::Clock> g_clock{&SystemClock};

// How often a wait for the viewer looks at the clock.
constexpr DWORD kWaitSliceMs = 50;

// The system's count on the multithreaded apartment, looked up: older systems
// lack it.
using MTAUsageIncrement = HRESULT(WINAPI*)(void** cookie);
using MTAUsageDecrement = HRESULT(WINAPI*)(void* cookie);
FARPROC ComFunction(const char* name) {
  for (const wchar_t* library : {L"combase.dll", L"ole32.dll"}) {
    HMODULE module = GetModuleHandleW(library);
    if (FARPROC function = module ? GetProcAddress(module, name) : nullptr) return function;
  }
  return nullptr;
}

// One call into the viewer, shared by the thread that waits for it, which may
// stop waiting, and the thread that makes it, which may outlive the caller
// and the layer.
struct OwnThreadCall {
  std::atomic<int> refs{2};
  std::function<HRESULT()> work;
  HANDLE done = nullptr;  // manual reset
  std::atomic<HRESULT> result{E_FAIL};
  HMODULE module = nullptr;  // keeps this code loaded while the thread runs

  void Release() {
    if (--refs > 0) return;
    if (done) CloseHandle(done);
    delete this;
  }
};

// Makes the call in a multithreaded apartment (the window thread's proxies
// belong to that thread). A viewer that hangs keeps this thread until the
// viewer ends; the thread keeps the module loaded until then.
DWORD WINAPI OwnThread(void* data) {
  auto* call = static_cast<OwnThreadCall*>(data);
  const HMODULE module = call->module;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(hr)) {
    hr = call->work();
    CoUninitialize();
  }
  call->result = hr;
  SetEvent(call->done);
  call->Release();
  FreeLibraryAndExitThread(module, 0);
}

// One wait of at most kWaitSliceMs for `done`: with `allMessages` this
// thread's messages are dispatched meanwhile (the viewer may call the plug-in
// while it detaches), otherwise only what COM dispatches while an apartment
// waits for a call it made (the incoming calls, as during the call itself).
// False when the wait cannot be made.
bool WaitSlice(HANDLE done, bool allMessages) {
  if (!allMessages) {
    DWORD index = 0;
    const HRESULT hr = CoWaitForMultipleHandles(0, kWaitSliceMs, 1, &done, &index);
    if (hr == S_OK || hr == RPC_S_CALLPENDING) return true;
    // A thread outside COM waits as for the detach.
  }
  const DWORD result = MsgWaitForMultipleObjectsEx(1, &done, kWaitSliceMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (result == WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return result == WAIT_OBJECT_0 || result == WAIT_OBJECT_0 + 1 || result == WAIT_TIMEOUT;
}

// Calls `method` of the viewer's object, with a name and a value when given.
HRESULT InvokeViewer(ZephPluginROTObject* viewer, const wchar_t* method, const ZephPluginString* name,
                     const ZephPluginString* value) {
  VARIANT args[2];
  unsigned count = 0;
  for (const ZephPluginString* text : {name, value}) {
    if (!text) continue;
    V_VT(&args[count]) = VT_BSTR;
    V_BSTR(&args[count]) = SysAllocStringLen(text->GetWideCharPtr(), static_cast<UINT>(text->GetLength()));
    ++count;
  }
  DISPPARAMS params{count ? args : nullptr, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr = viewer->Invoke(method, DISPATCH_METHOD, &params, &result);
  VariantClear(&result);
  for (unsigned i = 0; i < count; ++i) SysFreeString(V_BSTR(&args[i]));
  return hr;
}

// Calls `method` of the viewer reached anew by its GUID (on a system without
// a count on the multithreaded apartment nothing can be kept there).
HRESULT InvokeReached(const ZephPluginString& viewerId, const wchar_t* method, const ZephPluginString* name,
                      const ZephPluginString* value) {
  ZephPluginROTObject* reached = nullptr;
  if (FAILED(ZephPluginROTObject::Create(viewerId, reached)) || !reached) return E_FAIL;
  const HRESULT answer = InvokeViewer(reached, method, name, value);
  delete reached;
  return answer;
}

// Runs `work` on a thread of its own and waits for it; with `bounded`, at
// most kDetachTimeoutMs on the layer's clock. False (`hr` untouched) when it
// did not end in time; `hr` is the thread's failure when it cannot start.
bool RunOnOwnThread(std::function<HRESULT()> work, bool bounded, bool allMessages, HRESULT& hr) {
  auto* call = new (std::nothrow) OwnThreadCall;
  if (!call) {
    hr = E_OUTOFMEMORY;
    return true;
  }
  call->work = std::move(work);
  call->done = CreateEventW(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/FALSE, nullptr);
  if (!call->done || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                         reinterpret_cast<LPCWSTR>(&OwnThread), &call->module)) {
    const HRESULT error = HRESULT_FROM_WIN32(GetLastError());
    call->refs = 1;
    call->Release();
    hr = FAILED(error) ? error : E_FAIL;
    return true;
  }
  HANDLE thread = CreateThread(nullptr, 0, &OwnThread, call, 0, nullptr);
  if (!thread) {
    const HRESULT error = HRESULT_FROM_WIN32(GetLastError());
    FreeLibrary(call->module);
    call->refs = 1;
    call->Release();
    hr = FAILED(error) ? error : E_FAIL;
    return true;
  }
  CloseHandle(thread);
  const ULONGLONG deadline =
      bounded ? g_clock.load()() + ZephPluginCommunicationLayerCOM::kDetachTimeoutMs : 0;
  bool answered = false;
  for (;;) {
    if (!WaitSlice(call->done, allMessages)) break;
    if (WaitForSingleObject(call->done, 0) == WAIT_OBJECT_0) {
      answered = true;
      break;
    }
    if (bounded && g_clock.load()() >= deadline) break;
  }
  if (answered) hr = call->result.load();
  call->Release();
  return answered;
}
}  // namespace

// Shared by the layer and the calls' own threads, which may outlive it. Its
// references are let go only on those threads: the last one releases the
// object, a call into the viewer.
struct ZephPluginCommunicationLayerCOM::Viewer {
  std::atomic<int> refs{1};
  ZephPluginString id;
  // Reached in the multithreaded apartment, which `hold` keeps; null without
  // a hold, when each call reaches the viewer anew.
  ZephPluginROTObject* object = nullptr;
  void* hold = nullptr;

  void AddRef() { ++refs; }
  void Release() {
    if (--refs > 0) return;
    delete object;
    ReleaseMTA(hold);
    delete this;
  }
  HRESULT Invoke(const wchar_t* method, const ZephPluginString* name, const ZephPluginString* value) {
    return object ? InvokeViewer(object, method, name, value) : InvokeReached(id, method, name, value);
  }
};

void* ZephPluginCommunicationLayerCOM::HoldMTA() {
  auto increment =
      reinterpret_cast<MTAUsageIncrement>(reinterpret_cast<void*>(ComFunction("CoIncrementMTAUsage")));
  void* hold = nullptr;
  if (!increment || FAILED(increment(&hold))) return nullptr;
  return hold;
}

void ZephPluginCommunicationLayerCOM::ReleaseMTA(void* hold) {
  auto decrement =
      reinterpret_cast<MTAUsageDecrement>(reinterpret_cast<void*>(ComFunction("CoDecrementMTAUsage")));
  if (hold && decrement) decrement(hold);
}

void ZephPluginCommunicationLayerCOM::DropViewer(Viewer* viewer, ViewerState* state) {
  if (!viewer) return;
  // A call that does not run (the viewer is silent, or no thread could be
  // made) keeps the reference: the object is left to the end of the process.
  CallViewer(
      [viewer]() -> HRESULT {
        viewer->Release();
        return S_OK;
      },
      state);
}

ZephPluginCommunicationLayerCOM::ZephPluginCommunicationLayerCOM()
    : m_object(new (std::nothrow) ZephPluginInstanceIPCObject),
      m_registration(nullptr),
      m_viewer(nullptr),
      m_window(nullptr),
      m_state(new (std::nothrow) ViewerState) {
  if (m_object) ZephPluginROTObject::Create(m_object, m_registration);
  std::lock_guard<std::mutex> lock(LiveMutex());
  LiveLayers().insert(this);
}

ZephPluginCommunicationLayerCOM::~ZephPluginCommunicationLayerCOM() {
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveLayers().erase(this);
  }
  // The viewer's calls that the release lets in find no instance.
  if (m_object) m_object->SetInstance(nullptr);
  DropViewer(m_viewer.exchange(nullptr), m_state);
  if (m_state) m_state->Release();
  delete m_registration;
  if (m_object) m_object->Release();
}

bool ZephPluginCommunicationLayerCOM::IsAlive(const ZephPluginCommunicationLayerCOM* layer) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return LiveLayers().count(layer) != 0;
}

void ZephPluginCommunicationLayerCOM::Attach(HWND window) {
  m_window = window;
  // Made on the window's thread, the deferred-call list is freed with the
  // window even when the threads that queue properties have ended.
  ZephPluginThreadAsyncCall::Watch(window);
  if (m_object) {
    m_object->SetInstance(
        static_cast<ZephPluginInstance*>(ZephPluginProperties::Get(window, L"ZephPluginInstance")));
  }
}

HRESULT ZephPluginCommunicationLayerCOM::GetID(ZephPluginString& id) {
  return m_registration ? m_registration->GetID(id) : E_FAIL;
}

ZephPluginCommunicationLayerCOM::Clock ZephPluginCommunicationLayerCOM::SetClock(Clock clock) {
  return g_clock.exchange(clock ? clock : &SystemClock);
}

HRESULT ZephPluginCommunicationLayerCOM::Connect(const ZephPluginString& viewerId) {
  if (m_viewer) return S_FALSE;
  auto* viewer = new (std::nothrow) Viewer;
  if (!viewer || !m_state) {
    delete viewer;
    return E_OUTOFMEMORY;
  }
  viewer->id = viewerId;
  viewer->hold = HoldMTA();
  // The lookup calls the viewer, which may call the plug-in meanwhile; the
  // page's handler of such a call may end the session and destroy this layer.
  ViewerState* state = m_state;
  state->AddRef();
  viewer->AddRef();
  const HRESULT found = CallViewer(
      [viewer]() -> HRESULT {
        ZephPluginROTObject* reached = nullptr;
        const HRESULT hr = ZephPluginROTObject::Create(viewer->id, reached);
        if (SUCCEEDED(hr) && reached && viewer->hold) {
          viewer->object = reached;
        } else {
          delete reached;
        }
        viewer->Release();
        return SUCCEEDED(hr) && reached ? S_OK : E_FAIL;
      },
      state);
  if (found != S_OK || !IsAlive(this)) {
    DropViewer(viewer, state);
    state->Release();
    return E_FAIL;
  }
  state->Release();
  Viewer* none = nullptr;
  if (!m_viewer.compare_exchange_strong(none, viewer)) {
    DropViewer(viewer, m_state);
    return S_FALSE;
  }
  return S_OK;
}

HRESULT ZephPluginCommunicationLayerCOM::IsConnected() { return m_viewer ? S_OK : E_FAIL; }

HRESULT ZephPluginCommunicationLayerCOM::SendProperty(const ZephPluginString& name,
                                                      const ZephPluginString& value) {
  auto* list = new (std::nothrow) ZephPluginList(0);
  if (!list) return E_OUTOFMEMORY;
  list->AddTail(new (std::nothrow) ZephPluginString(name));
  list->AddTail(new (std::nothrow) ZephPluginString(value));
  list->AddTail(this);
  // The list is freed also when the window goes before the call runs.
  ZephPluginThreadAsyncCall::Call(m_window, &ZephPluginCommunicationLayerCOM::SendPropertyCB, list,
                                  &FreePropertyList);
  return S_OK;
}

void ZephPluginCommunicationLayerCOM::SendPropertyCB(void* data) {
  auto* list = static_cast<ZephPluginList*>(data);
  auto* name = static_cast<ZephPluginString*>(list->GetAt(0));
  auto* value = static_cast<ZephPluginString*>(list->GetAt(1));
  auto* layer = static_cast<ZephPluginCommunicationLayerCOM*>(list->GetAt(2));
  Viewer* viewer = IsAlive(layer) ? layer->m_viewer.load() : nullptr;
  ViewerState* state = viewer ? layer->m_state : nullptr;
  if (list->GetSize() == 3 && name && value && viewer && state) {
    // The viewer may call the plug-in before it answers, and the page may
    // end the session meanwhile: nothing of the layer is used after the call.
    // Once the session is ending (the teardown dispatches messages while it
    // waits), the send is bounded like the teardown's other calls.
    state->AddRef();
    viewer->AddRef();
    CallViewer(
        [viewer, name = *name, value = *value]() -> HRESULT {
          const HRESULT hr = viewer->Invoke(L"IPC_Q2_SetProperty", &name, &value);
          viewer->Release();
          return hr;
        },
        state);
    state->Release();
  }
  FreePropertyList(list);
}

void ZephPluginCommunicationLayerCOM::BeginTeardown() {
  if (m_state) m_state->ending = true;
}

HRESULT ZephPluginCommunicationLayerCOM::CallViewer(std::function<HRESULT()> call, ViewerState* state) {
  if (state && state->silent) return RPC_E_DISCONNECTED;
  HRESULT hr = E_FAIL;
  if (RunOnOwnThread(std::move(call), state && state->ending, /*allMessages=*/false, hr)) return hr;
  if (state) state->silent = true;
  return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
}

HRESULT ZephPluginCommunicationLayerCOM::Detach() {
  Viewer* viewer = m_viewer;
  if (!viewer || !m_state || m_state->silent) return E_FAIL;
  HRESULT hr = E_FAIL;
  viewer->AddRef();
  const bool answered = RunOnOwnThread(
      [viewer]() -> HRESULT {
        const HRESULT answer = viewer->Invoke(L"IPC_Q2_Detach", nullptr, nullptr);
        viewer->Release();
        return answer;
      },
      /*bounded=*/true, /*allMessages=*/true, hr);
  // No answer in time: the viewer counts as dead from now on.
  if (!answered) {
    m_state->silent = true;
    return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  }
  return hr;
}
