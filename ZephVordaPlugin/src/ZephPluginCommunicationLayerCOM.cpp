#include "ZephPluginCommunicationLayerCOM.h"

#include <oleauto.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "ZephPluginInstance.h"
#include "ZephPluginInstanceIPCObject.h"
#include "ZephPluginList.h"
#include "ZephPluginPeerGone.h"
#include "ZephPluginProperties.h"
#include "ZephPluginROTObject.h"
#include "ZephPluginThreadAsyncCall.h"

namespace {
std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}
// The live layers by generation: an address may be taken again by a layer
// made after its first holder went.
std::map<unsigned long long, const ZephPluginCommunicationLayerCOM*>& LiveLayers() {
  static std::map<unsigned long long, const ZephPluginCommunicationLayerCOM*> layers;
  return layers;
}
std::atomic<unsigned long long> g_generations{0};

// The list SendProperty queues: the name, the value, the layer's generation
// (all three owned) and the layer.
void FreePropertyList(void* data) {
  auto* list = static_cast<ZephPluginList*>(data);
  delete static_cast<ZephPluginString*>(list->GetAt(0));
  delete static_cast<ZephPluginString*>(list->GetAt(1));
  delete static_cast<unsigned long long*>(list->GetAt(2));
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
  std::atomic<HRESULT> result{E_FAIL};

  void Release() {
    if (--refs > 0) return;
    delete this;
  }
};

// A thread in the multithreaded apartment (the window thread's proxies
// belong to that thread) that makes the calls it is given one after the
// other, COM started once. A viewer that hangs keeps it until the viewer
// ends; it keeps this code loaded until it ends.
struct CallThread {
  std::atomic<int> refs{2};  // the thread's and its holder's
  HANDLE wake = nullptr;     // auto reset
  // Set when a call has been made (auto reset); a thread whose call was not
  // awaited to its end is never given another one.
  HANDLE done = nullptr;
  HMODULE module = nullptr;
  std::mutex lock;
  OwnThreadCall* call = nullptr;
  bool stop = false;

  void Release() {
    if (--refs > 0) return;
    if (wake) CloseHandle(wake);
    if (done) CloseHandle(done);
    delete this;
  }
  // Hands the thread `next`, with one of its references.
  void Give(OwnThreadCall* next) {
    {
      std::lock_guard<std::mutex> hold(lock);
      call = next;
    }
    SetEvent(wake);
  }
  // The holder lets the thread go: it ends after the call it makes, if any.
  void Stop() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stop = true;
    }
    SetEvent(wake);
    Release();
  }
};

DWORD WINAPI CallThreadMain(void* data) {
  auto* self = static_cast<CallThread*>(data);
  const HMODULE module = self->module;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  for (;;) {
    WaitForSingleObject(self->wake, INFINITE);
    OwnThreadCall* call = nullptr;
    bool stop = false;
    {
      std::lock_guard<std::mutex> hold(self->lock);
      call = self->call;
      self->call = nullptr;
      stop = self->stop;
    }
    if (call) {
      call->result = SUCCEEDED(com) ? call->work() : com;
      // What the call owns goes here, in this apartment.
      call->work = nullptr;
      call->Release();
      SetEvent(self->done);
    }
    if (stop) break;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  self->Release();
  FreeLibraryAndExitThread(module, 0);
}

// A new call thread, waiting for its first call; null (`hr` the failure)
// when it cannot be made.
CallThread* NewCallThread(HRESULT& hr) {
  auto* thread = new (std::nothrow) CallThread;
  if (!thread) {
    hr = E_OUTOFMEMORY;
    return nullptr;
  }
  thread->wake = CreateEventW(nullptr, /*bManualReset=*/FALSE, /*bInitialState=*/FALSE, nullptr);
  thread->done = CreateEventW(nullptr, /*bManualReset=*/FALSE, /*bInitialState=*/FALSE, nullptr);
  if (!thread->wake || !thread->done ||
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&CallThreadMain),
                          &thread->module)) {
    const HRESULT error = HRESULT_FROM_WIN32(GetLastError());
    thread->refs = 1;
    thread->Release();
    hr = FAILED(error) ? error : E_FAIL;
    return nullptr;
  }
  HANDLE handle = CreateThread(nullptr, 0, &CallThreadMain, thread, 0, nullptr);
  if (!handle) {
    const HRESULT error = HRESULT_FROM_WIN32(GetLastError());
    FreeLibrary(thread->module);
    thread->refs = 1;
    thread->Release();
    hr = FAILED(error) ? error : E_FAIL;
    return nullptr;
  }
  CloseHandle(handle);
  return thread;
}

// Idle threads a session keeps; more are let go after their call.
constexpr size_t kIdleCallThreads = 4;

enum class Waited { kDone, kNotYet, kFailed };

// One wait of at most kWaitSliceMs for `done` (auto reset: the wait that
// sees it set takes it): with `allMessages` this thread's messages are
// dispatched meanwhile (the viewer may call the plug-in while it detaches),
// otherwise only what COM dispatches while an apartment waits for a call it
// made (the incoming calls, as during the call itself).
Waited WaitSlice(HANDLE done, bool allMessages) {
  if (!allMessages) {
    DWORD index = 0;
    const HRESULT hr = CoWaitForMultipleHandles(0, kWaitSliceMs, 1, &done, &index);
    if (hr == S_OK) return Waited::kDone;
    if (hr == RPC_S_CALLPENDING) return Waited::kNotYet;
    // A thread outside COM waits as for the detach.
  }
  const DWORD result = MsgWaitForMultipleObjectsEx(1, &done, kWaitSliceMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (result == WAIT_OBJECT_0) return Waited::kDone;
  if (result == WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return Waited::kNotYet;
  }
  return result == WAIT_TIMEOUT ? Waited::kNotYet : Waited::kFailed;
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

}  // namespace

struct ZephPluginCommunicationLayerCOM::ViewerState::Threads {
  std::mutex lock;
  std::vector<CallThread*> idle;
};

ZephPluginCommunicationLayerCOM::ViewerState::ViewerState() : threads(new (std::nothrow) Threads) {}

ZephPluginCommunicationLayerCOM::ViewerState::~ViewerState() {
  if (!threads) return;
  for (CallThread* thread : threads->idle) thread->Stop();
  delete threads;
}

void ZephPluginCommunicationLayerCOM::ViewerState::Release() {
  if (--m_refs == 0) delete this;
}

namespace {

// A thread for one call of the session of `state` (null: a thread of its
// own): an idle one of the session's, or a new one.
CallThread* TakeCallThread(ZephPluginCommunicationLayerCOM::ViewerState* state, HRESULT& hr) {
  if (state && state->threads) {
    std::lock_guard<std::mutex> hold(state->threads->lock);
    if (!state->threads->idle.empty()) {
      CallThread* thread = state->threads->idle.back();
      state->threads->idle.pop_back();
      return thread;
    }
  }
  return NewCallThread(hr);
}

// Keeps `thread`, whose call has ended, for the session's next call.
void GiveBackCallThread(ZephPluginCommunicationLayerCOM::ViewerState* state, CallThread* thread) {
  if (state && state->threads) {
    std::lock_guard<std::mutex> hold(state->threads->lock);
    if (state->threads->idle.size() < kIdleCallThreads) {
      state->threads->idle.push_back(thread);
      return;
    }
  }
  thread->Stop();
}

// Runs `work` on a call thread of the session of `state` and waits for it:
// with `bounded`, at most kDetachTimeoutMs on the layer's clock from the
// start; otherwise without a limit until the session begins ending, and then
// at most kDetachTimeoutMs from that moment. False (`hr` untouched) when it
// did not end in time; `hr` is the failure when no thread can be had.
bool RunOnCallThread(std::function<HRESULT()> work, ZephPluginCommunicationLayerCOM::ViewerState* state,
                     bool bounded, bool allMessages, HRESULT& hr) {
  auto* call = new (std::nothrow) OwnThreadCall;
  if (!call) {
    hr = E_OUTOFMEMORY;
    return true;
  }
  call->work = std::move(work);
  CallThread* thread = TakeCallThread(state, hr);
  if (!thread) {
    call->refs = 1;
    call->Release();
    return true;
  }
  thread->Give(call);
  const ULONGLONG started = g_clock.load()();
  bool answered = false;
  for (;;) {
    const Waited waited = WaitSlice(thread->done, allMessages);
    if (waited == Waited::kFailed) break;
    if (waited == Waited::kDone) {
      answered = true;
      break;
    }
    if (bounded || (state && state->ending)) {
      const ULONGLONG from = bounded ? started : std::max(started, state->endingAt.load());
      if (g_clock.load()() >= from + ZephPluginCommunicationLayerCOM::kDetachTimeoutMs) break;
    }
  }
  if (answered) {
    hr = call->result.load();
    GiveBackCallThread(state, thread);
  } else {
    thread->Stop();
  }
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
    : m_generation(++g_generations),
      m_object(new (std::nothrow) ZephPluginInstanceIPCObject),
      m_registration(nullptr),
      m_viewer(nullptr),
      m_window(nullptr),
      m_state(new (std::nothrow) ViewerState) {
  if (m_object) ZephPluginROTObject::Create(m_object, m_registration);
  std::lock_guard<std::mutex> lock(LiveMutex());
  LiveLayers()[m_generation] = this;
}

ZephPluginCommunicationLayerCOM::~ZephPluginCommunicationLayerCOM() {
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveLayers().erase(m_generation);
  }
  // The viewer's calls that the release lets in find no instance.
  if (m_object) m_object->SetInstance(nullptr);
  DropViewer(m_viewer.exchange(nullptr), m_state);
  if (m_state) m_state->Release();
  // The viewer may hold the object past the session (a viewer that died never
  // lets it go): cut it off, so that no later call of the viewer is queued for
  // this thread, and the object's stub, taken down now, leaves nothing in the
  // thread's apartment for the end of its COM to take down. Taken down
  // disconnected, the stub waits for no call in progress (an apartment ended
  // with a call queued is otherwise taken down by the call's own server
  // thread, which then waits for itself). Before the revocation, whose
  // release of the table's reference would take the stub down connected.
  if (m_object) CoDisconnectObject(static_cast<IDispatch*>(m_object), 0);
  delete m_registration;
  if (m_object) m_object->Release();
}

bool ZephPluginCommunicationLayerCOM::IsAlive(unsigned long long generation) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return LiveLayers().count(generation) != 0;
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
  const unsigned long long generation = m_generation;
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
  if (found != S_OK || !IsAlive(generation)) {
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
  list->AddTail(new (std::nothrow) unsigned long long(m_generation));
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
  auto* generation = static_cast<unsigned long long*>(list->GetAt(2));
  auto* layer = static_cast<ZephPluginCommunicationLayerCOM*>(list->GetAt(3));
  Viewer* viewer = generation && IsAlive(*generation) ? layer->m_viewer.load() : nullptr;
  ViewerState* state = viewer ? layer->m_state : nullptr;
  if (list->GetSize() == 4 && name && value && viewer && state) {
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
  if (!m_state || m_state->ending) return;
  // The moment first: a wait that sees the session ending bounds itself from
  // it.
  m_state->endingAt = g_clock.load()();
  m_state->ending = true;
}

bool ZephPluginCommunicationLayerCOM::IsViewerGone(HRESULT hr) { return ZephPluginPeerGone(hr); }

HRESULT ZephPluginCommunicationLayerCOM::CallViewer(std::function<HRESULT()> call, ViewerState* state) {
  if (state && state->silent) return RPC_E_DISCONNECTED;
  HRESULT hr = E_FAIL;
  if (RunOnCallThread(std::move(call), state, /*bounded=*/false, /*allMessages=*/false, hr)) {
    if (state && IsViewerGone(hr)) state->silent = true;
    return hr;
  }
  if (state) state->silent = true;
  return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
}

void ZephPluginCommunicationLayerCOM::PostToViewer(std::function<HRESULT()> call, ViewerState* state) {
  if (state && state->silent) return;
  auto* posted = new (std::nothrow) OwnThreadCall;
  if (!posted) return;
  posted->work = std::move(call);
  HRESULT hr = S_OK;
  CallThread* thread = NewCallThread(hr);
  if (!thread) {
    posted->refs = 1;
    posted->Release();
    return;
  }
  thread->Give(posted);
  // The thread ends once the call is made.
  thread->Stop();
}

HRESULT ZephPluginCommunicationLayerCOM::Detach() {
  Viewer* viewer = m_viewer;
  if (!viewer || !m_state || m_state->silent) return E_FAIL;
  HRESULT hr = E_FAIL;
  viewer->AddRef();
  const bool answered = RunOnCallThread(
      [viewer]() -> HRESULT {
        const HRESULT answer = viewer->Invoke(L"IPC_Q2_Detach", nullptr, nullptr);
        viewer->Release();
        return answer;
      },
      m_state, /*bounded=*/true, /*allMessages=*/true, hr);
  // No answer in time, or none to come: the viewer counts as dead from now on.
  if (!answered) {
    m_state->silent = true;
    return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  }
  if (IsViewerGone(hr)) m_state->silent = true;
  return hr;
}
