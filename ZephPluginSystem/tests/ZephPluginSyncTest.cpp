// Synchronisation and timers through the DLL's exports: the in-process mutex,
// the named system mutex shared with a second process, events whose wait keeps
// messages flowing, semaphores and multimedia timers.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "ZephPluginEvent.h"
#include "ZephPluginGlobalMutex.h"
#include "ZephPluginMutex.h"
#include "ZephPluginSemaphore.h"
#include "ZephPluginTimer.h"
#include "ZephPluginWindow.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::IsSignalled;
using zephtest::kPatienceMs;
using zephtest::NewManualEvent;
using zephtest::UniqueHandle;

// A name no other test run uses.
std::wstring UniqueName(const wchar_t* what) {
  // The counter separates names made within the same clock tick, such as the ready and release
  // names of one MutexHost; the process id separates test programs running at once. A clash would
  // open an existing system object instead of creating a new one.
  static std::atomic<int> counter{0};
  return std::wstring(L"ZephTest-") + what + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
}

// --- ZephPluginMutex

TEST(ZephPluginMutex, RecursiveForTheOwnerAndExclusiveForOthers) {
  // The owner locks twice, so two Unlock calls are needed before another thread gets in: the count
  // goes 2, 1, 0, and the event is checked at each stage.
  ZephPluginMutex mutex;
  EXPECT_EQ(mutex.Lock(), 0);
  EXPECT_EQ(mutex.Lock(), 0);  // recursive
  UniqueHandle acquired = NewManualEvent();
  std::thread other([&] {
    mutex.Lock();
    SetEvent(acquired.get());
    mutex.Unlock();
  });
  // A negative check like this waits its full 200 ms. A slow thread start can make it pass without
  // proof, but cannot make it fail wrongly.
  EXPECT_FALSE(IsSignalled(acquired.get(), 200));
  EXPECT_EQ(mutex.Unlock(), 0);
  EXPECT_FALSE(IsSignalled(acquired.get(), 200));  // still held once
  EXPECT_EQ(mutex.Unlock(), 0);
  EXPECT_TRUE(IsSignalled(acquired.get(), kPatienceMs));
  other.join();
}

TEST(ZephPluginMutex, LockerHoldsForItsLifetime) {
  ZephPluginMutex mutex;
  UniqueHandle acquired = NewManualEvent();
  // The thread has to start inside the block that holds the lock but be joined after it, so it is
  // kept in a pointer that outlives the block.
  std::unique_ptr<std::thread> other;
  {
    ZephPluginMutexLocker lock(&mutex);
    other = std::make_unique<std::thread>([&] {
      ZephPluginMutexLocker inner(&mutex);
      SetEvent(acquired.get());
    });
    EXPECT_FALSE(IsSignalled(acquired.get(), 200));
  }
  // The closing brace above destroyed the locker, and that release is what lets the thread
  // continue. Joining inside the block would deadlock.
  EXPECT_TRUE(IsSignalled(acquired.get(), kPatienceMs));
  other->join();
  ZephPluginMutexLocker nothing(nullptr);  // a null mutex is ignored
}

// --- ZephPluginGlobalMutex

// The second process of the global mutex tests (windows/testhosts): it takes
// the mutex, signals "ready", and on "release" lets it go or ends holding it.
class MutexHost {
 public:
  // Both events exist before the process is started, so the names on its command line refer to
  // objects already there. They are manual-reset and begin unset, so a signal stays visible
  // however late the other side looks.
  MutexHost(const std::wstring& mutexName, const wchar_t* mode)
      : m_readyName(UniqueName(L"ready")),
        m_releaseName(UniqueName(L"release")),
        m_ready(CreateEventW(nullptr, TRUE, FALSE, m_readyName.c_str())),
        m_release(CreateEventW(nullptr, TRUE, FALSE, m_releaseName.c_str())) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self, n);
    // Keeps everything up to and including the last separator, so the helper program is looked for
    // next to the test program and not in the current directory.
    folder.resize(folder.find_last_of(L"\\/") + 1);
    const std::wstring program = folder + L"ZephGlobalMutexHost.exe";
    // The program path is quoted because a folder may contain spaces. The generated names consist
    // of letters, digits and hyphens and need no quotes.
    std::wstring command =
        L"\"" + program + L"\" " + mutexName + L" " + m_readyName + L" " + m_releaseName + L" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line buffer, hence the modifiable string and not a
    // literal.
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
      m_process.put(process.hProcess);
      // Closing the thread handle does not affect the running process; the process handle is kept
      // for waiting and for the exit code.
      CloseHandle(process.hThread);
    }
  }
  // Release comes before the wait, otherwise a test that ended early would leave the other process
  // waiting for its signal. Signalling a second time changes nothing, as the event is
  // manual-reset.
  ~MutexHost() {
    Release();
    if (m_process.get()) WaitForSingleObject(m_process.get(), kPatienceMs);
  }

  bool Started() const { return m_process.get() != nullptr; }
  bool WaitReady() const { return IsSignalled(m_ready.get(), kPatienceMs); }
  void Release() const {
    if (m_release.get()) SetEvent(m_release.get());
  }
  DWORD WaitExit() const {
    // A value no test expects, returned when the process did not start or did not end in time. The
    // exit code is read after the wait because a process still running would report STILL_ACTIVE.
    DWORD code = 1234;
    if (IsSignalled(m_process.get(), kPatienceMs)) GetExitCodeProcess(m_process.get(), &code);
    return code;
  }

 private:
  // The names must be declared ahead of the event handles: members are initialised in declaration
  // order, and the handle initialisers read the names.
  std::wstring m_readyName;
  std::wstring m_releaseName;
  UniqueHandle m_ready;
  UniqueHandle m_release;
  UniqueHandle m_process;
};

TEST(ZephPluginGlobalMutex, SharedWithASecondProcess) {
  const std::wstring name = UniqueName(L"mutex");
  MutexHost host(name, L"hold");
  ASSERT_TRUE(host.Started());
  ASSERT_TRUE(host.WaitReady());  // the other process owns the mutex now

  ZephPluginGlobalMutex mutex(name.c_str());
  UniqueHandle acquired = NewManualEvent();
  UniqueHandle finish = NewManualEvent();
  // 99 is neither of the results the tests expect from the mutex, 0 and -1, so a call that never
  // returned stands out.
  std::atomic<int> lockResult{99};
  std::atomic<int> unlockResult{99};
  // A system mutex belongs to the thread that took it, so Lock and Unlock have to run on this same
  // thread. It holds the mutex until "finish" is set.
  std::thread waiter([&] {
    lockResult = mutex.Lock();
    SetEvent(acquired.get());
    WaitForSingleObject(finish.get(), kPatienceMs);
    unlockResult = mutex.Unlock();
  });
  EXPECT_FALSE(IsSignalled(acquired.get(), 300));  // blocked by the other process
  host.Release();
  EXPECT_TRUE(IsSignalled(acquired.get(), kPatienceMs));
  // Can be read before the join because the thread stores the result first and sets the event
  // afterwards.
  EXPECT_EQ(lockResult, 0);
  EXPECT_EQ(host.WaitExit(), 0u);
  SetEvent(finish.get());
  waiter.join();
  EXPECT_EQ(unlockResult, 0);
}

TEST(ZephPluginGlobalMutex, AbandonedMutexReportsFailureButIsHeld) {
  const std::wstring name = UniqueName(L"abandoned");
  MutexHost host(name, L"abandon");
  ASSERT_TRUE(host.Started());
  ASSERT_TRUE(host.WaitReady());
  // Opened while the other process still owns it, so the mutex outlives it.
  ZephPluginGlobalMutex mutex(name.c_str());
  host.Release();
  // The exit has to be complete before locking: the mutex becomes abandoned when its owning thread
  // ends, not when the release signal is sent.
  ASSERT_EQ(host.WaitExit(), 0u);  // ended while owning the mutex

  // Windows reports an abandoned mutex but still hands it to the waiter. A caller that takes -1 to
  // mean "not locked" and skips Unlock would keep it held.
  EXPECT_EQ(mutex.Lock(), -1);
  // The caller holds it nevertheless: another thread cannot take it.
  auto tryFromOtherThread = [&name] {
    DWORD result = WAIT_FAILED;
    // The attempt needs another thread, since on the owning thread the wait would simply succeed
    // recursively.
    std::thread other([&] {
      HANDLE raw = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
      // A time-out of 0 only polls: it takes the mutex if it is free and otherwise returns
      // WAIT_TIMEOUT at once.
      result = WaitForSingleObject(raw, 0);
      // The mutex is given back before the thread ends; otherwise this probe would abandon it and
      // the later Lock would return -1 again.
      if (result == WAIT_OBJECT_0) ReleaseMutex(raw);
      CloseHandle(raw);
    });
    other.join();
    return result;
  };
  EXPECT_EQ(tryFromOtherThread(), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(mutex.Unlock(), 0);
  EXPECT_EQ(tryFromOtherThread(), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(mutex.Lock(), 0);  // a normal wait now
  EXPECT_EQ(mutex.Unlock(), 0);
}

TEST(ZephPluginGlobalMutex, UnlockWithoutOwningFails) {
  ZephPluginGlobalMutex mutex(UniqueName(L"unowned").c_str());
  // The wrapper passes the system's refusal on: a thread that does not own the mutex cannot
  // release it. The last check repeats this after two locks and two unlocks have brought the count
  // back to zero.
  EXPECT_EQ(mutex.Unlock(), -1);
  EXPECT_EQ(mutex.Lock(), 0);
  EXPECT_EQ(mutex.Lock(), 0);  // a system mutex is recursive for its owner
  EXPECT_EQ(mutex.Unlock(), 0);
  EXPECT_EQ(mutex.Unlock(), 0);
  EXPECT_EQ(mutex.Unlock(), -1);
}

TEST(ZephPluginGlobalMutex, LockerAndTwoObjectsOfOneName) {
  const std::wstring name = UniqueName(L"locker");
  ZephPluginGlobalMutex first(name.c_str());
  // Both objects open the same system mutex by name, so holding it through the first blocks a lock
  // through the second on another thread.
  ZephPluginGlobalMutex second(name.c_str());
  UniqueHandle acquired = NewManualEvent();
  std::unique_ptr<std::thread> other;
  {
    ZephPluginGlobalMutexLocker lock(&first);
    other = std::make_unique<std::thread>([&] {
      ZephPluginGlobalMutexLocker inner(&second);
      SetEvent(acquired.get());
    });
    EXPECT_FALSE(IsSignalled(acquired.get(), 200));
  }
  EXPECT_TRUE(IsSignalled(acquired.get(), kPatienceMs));
  other->join();
  ZephPluginGlobalMutexLocker nothing(nullptr);
}

// --- ZephPluginEvent

TEST(ZephPluginEvent, RaisedBeforeWaitReturnsAtOnceThenResets) {
  std::atomic<int> first{99}, second{99}, raise{99};
  // Results go into atomics and are checked after the join, so the assertions run on the test's
  // own thread. Here 0 means signalled and 1 means timed out.
  std::thread worker([&] {
    ZephPluginEvent event;
    raise = event.Raise();
    first = event.Wait(kPatienceMs);
    second = event.Wait(100);  // auto-reset: not signalled any more
  });
  worker.join();
  EXPECT_EQ(raise, 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(ZephPluginEvent, TimesOutWithoutMessages) {
  std::atomic<int> result{99};
  std::thread worker([&] {
    ZephPluginEvent event;
    result = event.Wait(100);
  });
  worker.join();
  EXPECT_EQ(result, 1);
}

TEST(ZephPluginEvent, ZeroOrNegativeWaitsWithoutLimit) {
  for (int ms : {0, -5}) {
    SCOPED_TRACE(ms);
    ZephPluginEvent event;
    UniqueHandle waiting = NewManualEvent();
    std::atomic<int> result{99};
    std::thread worker([&] {
      // This tells that the thread is running, not that it is already inside Wait; the sleep
      // afterwards gives it time to get there.
      SetEvent(waiting.get());
      result = event.Wait(ms);
    });
    ASSERT_TRUE(IsSignalled(waiting.get(), kPatienceMs));
    Sleep(300);
    EXPECT_EQ(result, 99);  // still waiting
    EXPECT_EQ(event.Raise(), 0);
    worker.join();
    EXPECT_EQ(result, 0);
  }
}

// Carries a test's settings into the window handler and its count back out. With raiseAfter at 0
// the count never triggers a raise, because it is at least 1 when compared.
struct WaitProbe {
  ZephPluginEvent* event = nullptr;
  int handled = 0;
  int raiseAfter = 0;
  DWORD burstMs = 0;  // time spent in the first message's handler
};

// There are two ways to the Raise: the raiseAfter-th user message raises directly, while a message
// with a burst time sleeps first and leaves the raise to a later timer message. Other messages
// keep callDefault as it came.
long long CountingHandler(void* data, HWND window, unsigned message, unsigned long long, long long,
                          bool& callDefault) {
  auto* probe = static_cast<WaitProbe*>(data);
  if (message == WM_USER + 1) {
    callDefault = false;
    ++probe->handled;
    if (probe->burstMs) {
      // A long burst, then a timer message once the burst is over.
      Sleep(probe->burstMs);
      SetTimer(window, 1, 10, nullptr);
    } else if (probe->handled == probe->raiseAfter) {
      probe->event->Raise();
    }
  } else if (message == WM_TIMER) {
    callDefault = false;
    // A window timer repeats until it is killed, so it is stopped before the raise to make it fire
    // once.
    KillTimer(window, 1);
    probe->event->Raise();
  }
  return 0;
}

TEST(ZephPluginEvent, WaitDispatchesTheThreadsMessages) {
  // On the thread that owns the window: the event is raised by the window's own
  // handler, which only runs because Wait dispatches messages.
  ZephPluginEvent event;
  // The raise is due at the third message. A Wait that dispatched just one message, or none, would
  // not return.
  WaitProbe probe{&event, 0, 3, 0};
  ZephPluginWindow window;
  window.Delegate(&CountingHandler, &probe);
  HWND handle = window.Create(L"wait", 0, 0, 0, 50, 50);
  ASSERT_NE(handle, nullptr);
  std::thread poster([handle] {
    for (int i = 0; i < 3; ++i) {
      PostMessageW(handle, WM_USER + 1, 0, 0);
      Sleep(50);
    }
  });
  // There is no time limit, so the return itself shows that all three posted messages reached the
  // handler while this thread was waiting.
  EXPECT_EQ(event.Wait(0), 0);
  poster.join();
  EXPECT_EQ(probe.handled, 3);
}

TEST(ZephPluginEvent, TimeOutStartsAgainAfterABurstOfMessages) {
  // A first burst takes longer than the whole time-out; the wait still goes on
  // and sees the event raised by a message that arrives after the burst.
  std::atomic<int> result{99};
  std::atomic<int> handled{0};
  std::thread worker([&] {
    ZephPluginEvent event;
    // The burst of 1200 ms exceeds the 800 ms wait. A deadline fixed at the start would have
    // passed when the handler returns, giving 1; restarting the time after messages leaves room
    // for the 10 ms timer.
    WaitProbe probe{&event, 0, 0, 1200};
    // The window is created on the worker because its messages go to the queue of the thread that
    // created it, and that thread is the one that waits.
    ZephPluginWindow window;
    window.Delegate(&CountingHandler, &probe);
    HWND handle = window.Create(L"burst", 0, 0, 0, 50, 50);
    // Leaving early keeps result at 99 and handled at 0, so the checks after the join fail instead
    // of the wait hanging.
    if (!handle) return;
    PostMessageW(handle, WM_USER + 1, 0, 0);
    result = event.Wait(800);
    handled = probe.handled;
  });
  worker.join();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(result, 0);
}

// --- ZephPluginSemaphore

TEST(ZephPluginSemaphore, CountsAndBlocks) {
  ZephPluginSemaphore semaphore(2);
  EXPECT_EQ(semaphore.Lock(), 0);
  EXPECT_EQ(semaphore.Lock(), 0);
  UniqueHandle acquired = NewManualEvent();
  std::atomic<int> third{99};
  std::thread worker([&] {
    third = semaphore.Lock();
    SetEvent(acquired.get());
  });
  EXPECT_FALSE(IsSignalled(acquired.get(), 200));
  // The test thread frees a count for the worker; unlike a mutex, a semaphore has no owner and may
  // be released from any thread.
  EXPECT_EQ(semaphore.Unlock(), 0);
  EXPECT_TRUE(IsSignalled(acquired.get(), kPatienceMs));
  worker.join();
  EXPECT_EQ(third, 0);
}

TEST(ZephPluginSemaphore, DefaultStartsEmpty) {
  ZephPluginSemaphore semaphore;
  UniqueHandle acquired = NewManualEvent();
  std::thread worker([&] {
    semaphore.Lock();
    SetEvent(acquired.get());
  });
  EXPECT_FALSE(IsSignalled(acquired.get(), 200));
  // Three counts are added and the blocked worker takes one, which leaves 3 - 1 = 2 for the calls
  // after the join. With fewer, those calls would block.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(semaphore.Unlock(), 0);
  EXPECT_TRUE(IsSignalled(acquired.get(), kPatienceMs));
  worker.join();
  EXPECT_EQ(semaphore.Lock(), 0);  // two counts left
  EXPECT_EQ(semaphore.Lock(), 0);
}

// The system refuses to create a semaphore with a negative count. The object can still be used,
// but both calls return -1, and Lock does so without blocking.
TEST(ZephPluginSemaphore, InvalidInitialCountFails) {
  ZephPluginSemaphore semaphore(-1);
  EXPECT_EQ(semaphore.Lock(), -1);
  EXPECT_EQ(semaphore.Unlock(), -1);
}

// --- ZephPluginTimer

struct TimerProbe {
  // Fields written by the callback are atomic because the test reads them from another thread. The
  // two plain ones are set before the timer is created and not changed afterwards.
  std::atomic<int> fired{0};
  std::atomic<DWORD> thread{0};
  HANDLE inside = nullptr;  // set when a callback starts, when given
  DWORD holdMs = 0;         // time a callback takes
  std::atomic<bool> finished{false};
};

void OnTimer(void* data) {
  auto* probe = static_cast<TimerProbe*>(data);
  probe->thread = GetCurrentThreadId();
  if (probe->inside) SetEvent(probe->inside);
  if (probe->holdMs) Sleep(probe->holdMs);
  ++probe->fired;
  // Set last, after the sleep and the count, so true means that a callback ran to its end and did
  // not merely start.
  probe->finished = true;
}

// Polls for at least the given value, since a periodic timer may pass the exact number between two
// looks. The deadline turns a timer that never fires into a failure, not a hang.
bool WaitFor(const std::atomic<int>& value, int atLeast) {
  const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
  while (value < atLeast) {
    if (GetTickCount64() > deadline) return false;
    Sleep(5);
  }
  return true;
}

TEST(ZephPluginTimer, PeriodicFiresOnTheTimerThreadUntilDestroyed) {
  TimerProbe probe;
  auto timer = std::make_unique<ZephPluginTimer>(10, &OnTimer, &probe, true);
  ASSERT_TRUE(WaitFor(probe.fired, 3));
  timer.reset();
  // The count is taken after the destruction, because a callback may still have completed up to
  // that moment.
  const int count = probe.fired;
  Sleep(150);
  EXPECT_EQ(probe.fired, count);  // nothing after destruction
  EXPECT_NE(probe.thread, GetCurrentThreadId());
}

TEST(ZephPluginTimer, OneShotFiresOnce) {
  TimerProbe probe;
  // The probe is declared before the timer, so the timer is destroyed first and a callback cannot
  // find the probe gone.
  ZephPluginTimer timer(10, &OnTimer, &probe, false);
  ASSERT_TRUE(WaitFor(probe.fired, 1));
  // A timer that wrongly repeated every 10 ms would fire about 15 times in this pause.
  Sleep(150);
  EXPECT_EQ(probe.fired, 1);
}

TEST(ZephPluginTimer, DestructionWaitsForARunningCallback) {
  UniqueHandle inside = NewManualEvent();
  TimerProbe probe;
  probe.inside = inside.get();
  probe.holdMs = 300;
  auto timer = std::make_unique<ZephPluginTimer>(10, &OnTimer, &probe, false);
  // The callback is now known to be inside its 300 ms sleep, so the destruction on the next line
  // meets it while running.
  ASSERT_TRUE(IsSignalled(inside.get(), kPatienceMs));
  timer.reset();
  EXPECT_TRUE(probe.finished);
}

TEST(ZephPluginTimer, DirectCallRunsOnTheCallingThread) {
  TimerProbe probe;
  // Ten minutes is far longer than the test takes, so a count of 1 can only come from the direct
  // call.
  ZephPluginTimer timer(600000, &OnTimer, &probe, false);
  timer.OnTimerCB();
  EXPECT_EQ(probe.fired, 1);
  EXPECT_EQ(probe.thread, GetCurrentThreadId());
  ZephPluginTimer silent(600000, nullptr, &probe, true);
  silent.OnTimerCB();  // no function: nothing
  EXPECT_EQ(probe.fired, 1);
}

}  // namespace
