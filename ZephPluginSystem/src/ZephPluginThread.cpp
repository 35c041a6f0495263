#include "ZephPluginThread.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <new>

#include "ZephPluginEvent.h"
#include "ZephPluginList.h"
#include "ZephPluginMutex.h"

namespace {
constexpr UINT kMainThreadPeriodMs = 20;

template <typename Fn>
void* FunctionToPointer(Fn fn) {
  return reinterpret_cast<void*>(fn);
}

// Runs a queued call; an exception must not unwind through the system's timer
// dispatch, and the waiting caller must still be released.
void RunQueuedCall(void (*fn)(void*), void* data) {
  if (!fn) return;
  try {
    fn(data);
  } catch (...) {
  }
}
}  // namespace

ZephPluginList* ZephPluginThread::_gblAsyncTaskList = nullptr;
ZephPluginMutex* ZephPluginThread::_gblAsyncTaskMutex = nullptr;
UINT_PTR ZephPluginThread::_gblAsyncTaskTimer = 0;
DWORD ZephPluginThread::_gblDrainingThread = 0;

// Creates the main-thread queue when the library loads, with the 20 ms thread
// timer of the loading thread that drains it, and removes them on unload.
class ZephPluginThreadModule {
 public:
  ZephPluginThreadModule() {
    ZephPluginThread::_gblAsyncTaskList = new (std::nothrow) ZephPluginList(0);
    ZephPluginThread::_gblAsyncTaskMutex = new (std::nothrow) ZephPluginMutex;
    ZephPluginThread::_gblAsyncTaskTimer =
        SetTimer(nullptr, 0, kMainThreadPeriodMs, &ZephPluginThread::MainThreadCB);
  }
  ~ZephPluginThreadModule() {
    if (ZephPluginThread::_gblAsyncTaskTimer) KillTimer(nullptr, ZephPluginThread::_gblAsyncTaskTimer);
    ZephPluginThread::_gblAsyncTaskTimer = 0;
    delete ZephPluginThread::_gblAsyncTaskList;
    ZephPluginThread::_gblAsyncTaskList = nullptr;
    delete ZephPluginThread::_gblAsyncTaskMutex;
    ZephPluginThread::_gblAsyncTaskMutex = nullptr;
  }
};

namespace {
ZephPluginThreadModule g_module;
}

ZephPluginThread::ZephPluginThread(const ZephPluginString& name)
    : m_thread(nullptr), m_fn(nullptr), m_data(nullptr), m_name(name) {}

ZephPluginThread::~ZephPluginThread() {
  if (m_thread) CloseHandle(m_thread);
}

void ZephPluginThread::Start(void (*fn)(void*), void* data) {
  if (!fn || m_thread) return;
  m_fn = fn;
  m_data = data;
  Start();
}

void ZephPluginThread::Start() {
  if (m_thread) return;
  AddRef();  // the thread's own reference, dropped as its last act
  HANDLE thread = CreateThread(nullptr, 0, &ZephPluginThread::Run, this, 0, nullptr);
  if (!thread) {
    Release();
    return;
  }
  m_thread = thread;
}

void ZephPluginThread::Join() {
  if (!m_thread) return;
  WaitForSingleObject(m_thread, INFINITE);
  CloseHandle(m_thread);
  m_thread = nullptr;
}

void ZephPluginThread::Run() {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (m_fn) m_fn(m_data);
  if (SUCCEEDED(init)) CoUninitialize();
}

unsigned long WINAPI ZephPluginThread::Run(void* thread) {
  auto* self = static_cast<ZephPluginThread*>(thread);
  try {
    self->Run();
  } catch (...) {
    // Nothing may unwind out of a thread entry.
  }
  self->Release();
  return 0;
}

void ZephPluginThread::CallOnMainThread(void (*fn)(void*), void* data, bool wait) {
  ZephPluginList* queue = _gblAsyncTaskList;
  if (!queue || !_gblAsyncTaskMutex) return;

  ZephPluginEvent* done = nullptr;
  bool drainHere = false;
  {
    ZephPluginMutexLocker lock(_gblAsyncTaskMutex);
    const bool onMainThread = IsMainThread();
    // On the main thread the call runs before this returns: here, unless
    // another thread is draining, which then runs it while this one waits.
    drainHere = onMainThread && (_gblDrainingThread == 0 || _gblDrainingThread == GetCurrentThreadId());
    if ((!onMainThread && wait) || (onMainThread && !drainHere)) {
      done = new (std::nothrow) ZephPluginEvent;
      if (done && !done->m_event) {
        delete done;
        done = nullptr;
      }
    }
    // The triple goes in whole or not at all: a partial one would shift every
    // later call.
    const int before = queue->GetSize();
    queue->AddTail(FunctionToPointer(fn));
    queue->AddTail(data);
    queue->AddTail(done);
    if (queue->GetSize() != before + 3) {
      while (queue->GetSize() > before) queue->Remove(queue->GetSize() - 1);
      delete done;
      return;
    }
  }
  if (drainHere) {
    MainThreadCB(nullptr, 0, 0, 0);
    return;
  }
  if (done) {
    done->Wait(0);
    delete done;
  }
}

unsigned long ZephPluginThread::GetCurrentThreadID() { return GetCurrentThreadId(); }

bool ZephPluginThread::IsMainThread() {
  const unsigned long mainThread = GetMainThreadID();
  return mainThread != 0 && mainThread == GetCurrentThreadId();
}

unsigned long ZephPluginThread::GetMainThreadID() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD process = GetCurrentProcessId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  unsigned long mainThread = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process) {
      mainThread = entry.th32ThreadID;
      break;
    }
  }
  CloseHandle(snapshot);
  return mainThread;
}

void CALLBACK ZephPluginThread::MainThreadCB(HWND, UINT, UINT_PTR, DWORD) {
  ZephPluginList* queue = _gblAsyncTaskList;
  if (!queue || !_gblAsyncTaskMutex) return;
  // One thread drains at a time, so calls run one after another in queue
  // order; a call queued from a running call runs in the same drain. The
  // mutex is released while a call runs: a call may wait for a worker that
  // is queueing another call meanwhile.
  ZephPluginMutexLocker lock(_gblAsyncTaskMutex);
  const DWORD self = GetCurrentThreadId();
  if (_gblDrainingThread != 0 && _gblDrainingThread != self) return;
  const bool outermost = _gblDrainingThread == 0;
  _gblDrainingThread = self;
  while (queue->GetSize() >= 3) {
    auto fn = reinterpret_cast<void (*)(void*)>(queue->Remove(0));
    void* data = queue->Remove(0);
    auto* done = static_cast<ZephPluginEvent*>(queue->Remove(0));
    _gblAsyncTaskMutex->Unlock();
    RunQueuedCall(fn, data);
    if (done) done->Raise();
    _gblAsyncTaskMutex->Lock();
  }
  if (outermost) _gblDrainingThread = 0;
}
