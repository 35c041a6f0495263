// Reference-counted objects, worker threads, main-thread calls and deferred
// window calls, through the DLL's exports. The DLL is loaded by the program's
// main thread, so its 20 ms queue timer belongs to the thread that runs the tests.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZephPluginObject.h"
#include "ZephPluginProperties.h"
#include "ZephPluginThread.h"
#include "ZephPluginThreadAsyncCall.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::IsSignalled;
using zephtest::kPatienceMs;
using zephtest::NewManualEvent;
using zephtest::PumpUntil;
using zephtest::UniqueHandle;

// Messages dispatched by this test's pumps; calls that run in one timer
// message see the same value.
std::atomic<long> g_dispatched{0};

bool CountingPumpUntil(const std::function<bool()>& done, DWORD limitMs = kPatienceMs) {
  const ULONGLONG deadline = GetTickCount64() + limitMs;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      ++g_dispatched;
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

struct Entry {
  std::string name;
  DWORD thread;
  long dispatched;
  bool flag;  // what the call saw of a flag the test names
};

class Log {
 public:
  void Add(const std::string& name, bool flag = false) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back({name, GetCurrentThreadId(), g_dispatched.load(), flag});
  }
  std::vector<Entry> Entries() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Entry& entry : Entries()) names.push_back(entry.name);
    return names;
  }
  size_t Size() { return Entries().size(); }

 private:
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
};

struct Call {
  Log* log;
  std::string name;
  std::atomic<bool>* flag = nullptr;
};

void Record(void* data) {
  auto* call = static_cast<Call*>(data);
  call->log->Add(call->name, call->flag ? call->flag->load() : false);
}

// --- ZephPluginObject

class Counted : public ZephPluginObject {
 public:
  explicit Counted(bool* destroyed) : m_destroyed(destroyed) {}
  ~Counted() override { *m_destroyed = true; }

 private:
  bool* m_destroyed;
};

TEST(ZephPluginObject, CountsAndDeletesAtZero) {
  bool destroyed = false;
  auto* object = new Counted(&destroyed);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(ZephPluginObject, ConcurrentCountingIsExact) {
  bool destroyed = false;
  auto* object = new Counted(&destroyed);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 20000; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

// --- ZephPluginThread

struct ThreadProbe {
  std::atomic<int> runs{0};
  std::atomic<DWORD> thread{0};
  std::atomic<HRESULT> sameModel{E_FAIL};
  std::atomic<HRESULT> otherModel{E_FAIL};
  HANDLE go = nullptr;  // when set, the body waits for it
};

void ProbeBody(void* data) {
  auto* probe = static_cast<ThreadProbe*>(data);
  probe->thread = GetCurrentThreadId();
  // COM is already initialised as a single-threaded apartment on this thread.
  const HRESULT same = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(same)) CoUninitialize();
  probe->sameModel = same;
  probe->otherModel = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (probe->go) WaitForSingleObject(probe->go, kPatienceMs);
  ++probe->runs;
}

TEST(ZephPluginThread, RunsStartFunctionInApartment) {
  ThreadProbe probe;
  auto* thread = new ZephPluginThread(L"probe");
  thread->Start(&ProbeBody, &probe);
  thread->Join();
  EXPECT_EQ(probe.runs, 1);
  EXPECT_NE(probe.thread, 0u);
  EXPECT_NE(probe.thread, GetCurrentThreadId());
  EXPECT_EQ(probe.sameModel, S_FALSE);
  EXPECT_EQ(probe.otherModel, RPC_E_CHANGED_MODE);
  EXPECT_EQ(thread->Release(), 0u);  // the thread dropped its own reference
}

TEST(ZephPluginThread, StartTwiceCreatesOneThreadAndJoinAllowsARestart) {
  UniqueHandle go = NewManualEvent();
  ThreadProbe probe;
  probe.go = go.get();
  auto* thread = new ZephPluginThread(L"twice");
  thread->Start(&ProbeBody, &probe);
  thread->Start(&ProbeBody, &probe);  // already started: ignored
  SetEvent(go.get());
  thread->Join();
  EXPECT_EQ(probe.runs, 1);

  thread->Start(&ProbeBody, &probe);  // after Join it may start again
  thread->Join();
  EXPECT_EQ(probe.runs, 2);
  EXPECT_EQ(thread->Release(), 0u);
}

TEST(ZephPluginThread, StartWithoutFunctionCreatesNone) {
  ThreadProbe probe;
  auto* thread = new ZephPluginThread(L"none");
  thread->Start(nullptr, &probe);
  thread->Join();  // nothing to wait for
  EXPECT_EQ(probe.runs, 0);
  EXPECT_EQ(thread->AddRef(), 2u);  // no reference was taken for a thread
  thread->Release();
  EXPECT_EQ(thread->Release(), 0u);
}

class ProbeThread : public ZephPluginThread {
 public:
  ProbeThread(HANDLE go, HANDLE destroyed, std::atomic<DWORD>* destroyedOn)
      : ZephPluginThread(L"subclass"), m_go(go), m_destroyed(destroyed), m_destroyedOn(destroyedOn) {}
  ~ProbeThread() override {
    *m_destroyedOn = GetCurrentThreadId();
    SetEvent(m_destroyed);
  }
  std::atomic<DWORD> ranOn{0};

 protected:
  void Run() override {
    ranOn = GetCurrentThreadId();
    WaitForSingleObject(m_go, kPatienceMs);
  }

 private:
  HANDLE m_go;
  HANDLE m_destroyed;
  std::atomic<DWORD>* m_destroyedOn;
};

TEST(ZephPluginThread, ReleasedRightAfterStartDiesWhenRunReturns) {
  UniqueHandle go = NewManualEvent();
  UniqueHandle destroyed = NewManualEvent();
  std::atomic<DWORD> destroyedOn{0};
  auto* thread = new ProbeThread(go.get(), destroyed.get(), &destroyedOn);
  thread->Start();                   // the overridden Run, without a start function
  EXPECT_EQ(thread->Release(), 1u);  // the running thread keeps it alive
  EXPECT_FALSE(IsSignalled(destroyed.get(), 100));
  SetEvent(go.get());
  ASSERT_TRUE(IsSignalled(destroyed.get(), kPatienceMs));
  EXPECT_NE(destroyedOn.load(), 0u);
  EXPECT_NE(destroyedOn.load(), GetCurrentThreadId());  // on the worker, as its last act
  // The worker then ends; the process does not exit under it.
  UniqueHandle worker(OpenThread(SYNCHRONIZE, FALSE, destroyedOn.load()));
  if (worker.get()) {
    EXPECT_TRUE(IsSignalled(worker.get(), kPatienceMs));
  }
}

TEST(ZephPluginThread, ThreadIdentity) {
  EXPECT_EQ(ZephPluginThread::GetCurrentThreadID(), GetCurrentThreadId());
  EXPECT_TRUE(ZephPluginThread::IsMainThread());
  std::atomic<int> onWorker{-1};
  std::thread worker([&] { onWorker = ZephPluginThread::IsMainThread() ? 1 : 0; });
  worker.join();
  EXPECT_EQ(onWorker, 0);
}

// --- CallOnMainThread

TEST(ZephPluginThreadMainCalls, FromMainThreadRunsAtOnceAfterQueuedCalls) {
  Log log;
  Call a{&log, "A"};
  Call b{&log, "B"};
  std::thread worker([&] { ZephPluginThread::CallOnMainThread(&Record, &a, false); });
  worker.join();
  EXPECT_EQ(log.Size(), 0u);  // this thread has not dispatched its timer yet
  ZephPluginThread::CallOnMainThread(&Record, &b, false);
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"A", "B"}));
  for (const Entry& entry : log.Entries()) EXPECT_EQ(entry.thread, GetCurrentThreadId());
}

TEST(ZephPluginThreadMainCalls, TwoWorkersKeepTheirOrder) {
  Log log;
  Call a{&log, "A"};
  Call b{&log, "B"};
  UniqueHandle aQueued = NewManualEvent();
  std::thread first([&] {
    ZephPluginThread::CallOnMainThread(&Record, &a, false);
    SetEvent(aQueued.get());
  });
  std::thread second([&] {
    WaitForSingleObject(aQueued.get(), kPatienceMs);
    ZephPluginThread::CallOnMainThread(&Record, &b, false);
  });
  first.join();
  second.join();
  ASSERT_TRUE(PumpUntil([&] { return log.Size() == 2; }));
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"A", "B"}));
  for (const Entry& entry : log.Entries()) EXPECT_EQ(entry.thread, GetCurrentThreadId());
}

TEST(ZephPluginThreadMainCalls, WorkerWithoutWaitReturnsAtOnce) {
  Log log;
  Call a{&log, "call"};
  std::thread worker([&] {
    ZephPluginThread::CallOnMainThread(&Record, &a, false);
    log.Add("returned");
  });
  worker.join();
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"returned"}));
  // The loading thread's timer runs it once this thread dispatches messages.
  ASSERT_TRUE(PumpUntil([&] { return log.Size() == 2; }));
  EXPECT_EQ(log.Entries()[1].name, "call");
  EXPECT_EQ(log.Entries()[1].thread, GetCurrentThreadId());
}

TEST(ZephPluginThreadMainCalls, WorkerWithWaitBlocksUntilTheCallRan) {
  Log log;
  Call a{&log, "call"};
  UniqueHandle returned = NewManualEvent();
  std::thread worker([&] {
    ZephPluginThread::CallOnMainThread(&Record, &a, true);
    log.Add("returned");
    SetEvent(returned.get());
  });
  // Without this thread dispatching, the call cannot run and the worker waits.
  EXPECT_FALSE(IsSignalled(returned.get(), 300));
  EXPECT_EQ(log.Size(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return IsSignalled(returned.get()); }));
  worker.join();
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"call", "returned"}));
  EXPECT_EQ(log.Entries()[0].thread, GetCurrentThreadId());
}

struct Nested {
  Log* log;
  Call inner;
};

void QueueFromMainThread(void* data) {
  auto* nested = static_cast<Nested*>(data);
  nested->log->Add("outer begins");
  ZephPluginThread::CallOnMainThread(&Record, &nested->inner, false);
  nested->log->Add("outer ends");
}

TEST(ZephPluginThreadMainCalls, CallQueuedByAQueuedCallRunsInTheSameDrain) {
  Log log;
  Nested nested{&log, Call{&log, "inner"}};
  std::thread worker([&] { ZephPluginThread::CallOnMainThread(&QueueFromMainThread, &nested, false); });
  worker.join();
  ASSERT_TRUE(PumpUntil([&] { return log.Size() == 3; }));
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
}

// A queued call that waits for a worker which queues a call of its own, as
// page script run by a call may tear a plug-in down and join its threads.
struct JoinsAQueueingWorker {
  Log* log;
  Call inner;
  HWND window;  // null: the worker queues on the main thread
};

void JoinAQueueingWorker(void* data) {
  auto* joins = static_cast<JoinsAQueueingWorker*>(data);
  std::thread worker([joins] {
    if (joins->window) {
      ZephPluginThreadAsyncCall::Call(joins->window, &Record, &joins->inner);
    } else {
      ZephPluginThread::CallOnMainThread(&Record, &joins->inner, false);
    }
  });
  worker.join();
  joins->log->Add("joined");
}

TEST(ZephPluginThreadMainCalls, ACallMayWaitForAWorkerThatQueuesACall) {
  Log log;
  JoinsAQueueingWorker joins{&log, Call{&log, "inner"}, nullptr};
  {
    zephtest::HangGuard guard("a main-thread call joining a worker that queues a call");
    ZephPluginThread::CallOnMainThread(&JoinAQueueingWorker, &joins, false);
  }
  // The worker's call ran in the same drain, after the one that waited for it.
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"joined", "inner"}));
}

// --- ZephPluginThreadAsyncCall

class PlainWindow {
 public:
  PlainWindow()
      : m_window(CreateWindowExW(0, L"STATIC", L"async", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr)) {}
  ~PlainWindow() {
    if (m_window) DestroyWindow(m_window);
  }
  HWND get() const { return m_window; }

 private:
  HWND m_window;
};

TEST(ZephPluginThreadAsyncCall, CallsFromAWorkerRunTogetherOnTheWindowThread) {
  PlainWindow window;
  ASSERT_NE(window.get(), nullptr);
  Log log;
  std::atomic<bool> thirdMade{false};
  Call calls[3] = {{&log, "1", &thirdMade}, {&log, "2", &thirdMade}, {&log, "3", &thirdMade}};
  std::thread worker([&] {
    ZephPluginThreadAsyncCall::Call(window.get(), &Record, &calls[0]);
    Sleep(100);
    ZephPluginThreadAsyncCall::Call(window.get(), &Record, &calls[1]);
    Sleep(100);
    ZephPluginThreadAsyncCall::Call(window.get(), &Record, &calls[2]);
    thirdMade = true;
  });
  ASSERT_TRUE(CountingPumpUntil([&] { return log.Size() == 3; }));
  worker.join();
  const std::vector<Entry> entries = log.Entries();
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"1", "2", "3"}));
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.thread, GetCurrentThreadId());
    EXPECT_TRUE(entry.flag);                             // none ran before the last call was made
    EXPECT_EQ(entry.dispatched, entries[0].dispatched);  // all in one timer message
  }
  // The task list stays attached to the window.
  EXPECT_NE(ZephPluginProperties::Get(window.get(), L"ThreadAsyncCallTasksList"), nullptr);
}

TEST(ZephPluginThreadAsyncCall, LaterCallsFormANewBatch) {
  PlainWindow window;
  ASSERT_NE(window.get(), nullptr);
  Log log;
  Call first{&log, "first"};
  Call second{&log, "second"};
  ZephPluginThreadAsyncCall::Call(window.get(), &Record, &first);
  EXPECT_EQ(log.Size(), 0u);  // deferred, even from the window's own thread
  ASSERT_TRUE(CountingPumpUntil([&] { return log.Size() == 1; }));
  ZephPluginThreadAsyncCall::Call(window.get(), &Record, &second);
  ASSERT_TRUE(CountingPumpUntil([&] { return log.Size() == 2; }));
  const std::vector<Entry> entries = log.Entries();
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"first", "second"}));
  EXPECT_NE(entries[0].dispatched, entries[1].dispatched);
}

// Bytes in use in every heap of the process.
size_t HeapBytesInUse() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  size_t total = 0;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
}

TEST(ZephPluginThreadAsyncCall, ADestroyedWindowTakesItsTaskListAlong) {
  Log log;
  Call never{&log, "never"};
  const auto windowsWithTasks = [&](int count) {
    for (int i = 0; i < count; ++i) {
      PlainWindow window;
      ASSERT_NE(window.get(), nullptr);
      ZephPluginThreadAsyncCall::Call(window.get(), &Record, &never);
      ZephPluginThreadAsyncCall::Call(window.get(), &Record, &never);
      ASSERT_NE(ZephPluginProperties::Get(window.get(), L"ThreadAsyncCallTasksList"), nullptr);
    }
  };
  windowsWithTasks(20);  // what the first windows set up once stays
  const size_t before = HeapBytesInUse();
  constexpr int kWindows = 300;
  windowsWithTasks(kWindows);
  const size_t after = HeapBytesInUse();
  // A list and its two tasks take far more than this per window.
  EXPECT_LT(after, before + kWindows * 16) << "grew by " << (after - before) << " bytes";
  zephtest::PumpFor(800);
  EXPECT_EQ(log.Size(), 0u);  // tasks of a destroyed window never run
}

void DestroyWindowTask(void* window) { DestroyWindow(static_cast<HWND>(window)); }

TEST(ZephPluginThreadAsyncCall, ATaskMayDestroyItsWindow) {
  HWND window = CreateWindowExW(0, L"STATIC", L"async", 0, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  Log log;
  Call before{&log, "before"};
  Call after{&log, "after"};
  ZephPluginThreadAsyncCall::Call(window, &Record, &before);
  ZephPluginThreadAsyncCall::Call(window, &DestroyWindowTask, window);
  ZephPluginThreadAsyncCall::Call(window, &Record, &after);
  ASSERT_TRUE(CountingPumpUntil([&] { return !IsWindow(window); }));
  zephtest::PumpFor(800);
  // The batch that was running ends as it began.
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"before", "after"}));
  // A new window, perhaps with the same handle, starts with a list of its own.
  PlainWindow next;
  Call later{&log, "later"};
  ZephPluginThreadAsyncCall::Call(next.get(), &Record, &later);
  ASSERT_TRUE(CountingPumpUntil([&] { return log.Size() == 3; }));
}

TEST(ZephPluginThreadAsyncCall, ATaskMayWaitForAWorkerThatQueuesACall) {
  PlainWindow window;
  ASSERT_NE(window.get(), nullptr);
  Log log;
  JoinsAQueueingWorker joins{&log, Call{&log, "inner"}, window.get()};
  ZephPluginThreadAsyncCall::Call(window.get(), &JoinAQueueingWorker, &joins);
  {
    zephtest::HangGuard guard("a window task joining a worker that queues a call");
    ASSERT_TRUE(CountingPumpUntil([&] { return log.Size() == 2; }));
  }
  const std::vector<Entry> entries = log.Entries();
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"joined", "inner"}));
  // The worker's call joined the batch that was running.
  EXPECT_EQ(entries[0].dispatched, entries[1].dispatched);
}

// A task's own data: counts how it ends, and is freed either way.
struct OwnedData {
  int* ran;
  int* dropped;
};
void RunOwned(void* data) {
  auto* owned = static_cast<OwnedData*>(data);
  ++*owned->ran;
  delete owned;
}
void DropOwned(void* data) {
  auto* owned = static_cast<OwnedData*>(data);
  ++*owned->dropped;
  delete owned;
}

TEST(ZephPluginThreadAsyncCall, ATaskDroppedUnrunFreesWhatItOwns) {
  enum Fate { WindowDestroyedFirst, WorkerAfterTheWindowsThread, WorkerBeforeTheWindowsThread, NoWindow,
              WindowAlreadyGone, Runs };
  const struct {
    const char* what;
    Fate fate;
    int ran, dropped;
  } cases[] = {{"window destroyed before the tasks ran", WindowDestroyedFirst, 0, 3},
               {"worker that ended queued after the window's thread made the list", WorkerAfterTheWindowsThread,
                0, 3},
               {"worker that ended queued before the window's thread came by", WorkerBeforeTheWindowsThread, 0,
                3},
               {"null window", NoWindow, 0, 3},
               {"handle of a destroyed window", WindowAlreadyGone, 0, 3},
               {"window lives", Runs, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int ran = 0;
    int dropped = 0;
    HWND window = c.fate == NoWindow ? nullptr
                                     : CreateWindowExW(0, L"STATIC", L"async", 0, 0, 0, 10, 10, nullptr,
                                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    if (c.fate != NoWindow) ASSERT_NE(window, nullptr);
    if (c.fate == WindowAlreadyGone) DestroyWindow(window);
    const auto queue = [&] {
      for (int i = 0; i < 3; ++i) {
        ZephPluginThreadAsyncCall::Call(window, &RunOwned, new OwnedData{&ran, &dropped}, &DropOwned);
      }
    };
    if (c.fate == WorkerAfterTheWindowsThread || c.fate == WorkerBeforeTheWindowsThread) {
      if (c.fate == WorkerAfterTheWindowsThread) ZephPluginThreadAsyncCall::Watch(window);
      // The window's thread does not dispatch until the worker has ended.
      std::thread(queue).join();
      if (c.fate == WorkerBeforeTheWindowsThread) ZephPluginThreadAsyncCall::Watch(window);
    } else {
      queue();
    }
    if (c.fate != NoWindow && c.fate != WindowAlreadyGone && c.fate != Runs) {
      EXPECT_EQ(dropped, 0);  // queued until the window goes
      DestroyWindow(window);
    }
    if (c.fate == Runs) {
      ASSERT_TRUE(CountingPumpUntil([&] { return ran == 3; }));
      DestroyWindow(window);
    }
    zephtest::PumpFor(600);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(dropped, c.dropped);
  }
}

TEST(ZephPluginThreadAsyncCall, NullWindowQueuesNothing) {
  Log log;
  Call call{&log, "never"};
  ZephPluginThreadAsyncCall::Call(nullptr, &Record, &call);
  zephtest::PumpFor(800);
  EXPECT_EQ(log.Size(), 0u);
}

}  // namespace
