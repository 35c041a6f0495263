#include "ZephPluginThreadAsyncCall.h"

#include <map>
#include <new>

#include "ZephPluginList.h"
#include "ZephPluginMutex.h"

namespace {
constexpr wchar_t kTasksProperty[] = L"ThreadAsyncCallTasksList";
constexpr UINT_PTR kTimerId = 274915;
constexpr UINT kDelayMs = 500;

struct Task {
  void (*fn)(void*);
  void* data;
  void (*drop)(void*);  // frees `data` when the task never runs; may be null
};

void Drop(void (*drop)(void*), void* data) {
  if (drop) drop(data);
}

// Deletes the tasks still queued (unrun), with what they own, and the list.
void FreeTasks(ZephPluginList* tasks) {
  while (tasks->GetSize() > 0) {
    auto* task = static_cast<Task*>(tasks->Remove(0));
    if (!task) continue;
    Drop(task->drop, task->data);
    delete task;
  }
  delete tasks;
}

// What the library keeps beside each window's task list, so that the list
// dies with its window: a hook on the window's thread sees the window's last
// message (WM_NCDESTROY, sent to child windows too) and frees the list.
struct WindowEntry {
  ZephPluginList* tasks;
  DWORD thread;
  int draining;  // drains of its tasks under way: freed when the last ends
  bool gone;     // its window is destroyed
};

// The system removes a hook when the thread that set it ends: one set by a
// worker for the window's thread stops watching when that worker ends, so the
// window's own thread sets it again as soon as it comes by.
struct ThreadHook {
  HHOOK hook;
  int windows;
  DWORD owner;  // the thread that set the hook
};

// Guards the task lists of all windows and the records below; never held
// while a task runs, since a task may run page script that joins a thread
// which is queueing a call meanwhile.
struct AsyncCallState {
  ZephPluginMutex mutex;
  std::map<HWND, WindowEntry> windows;
  std::map<DWORD, ThreadHook> hooks;

  ~AsyncCallState() {
    // Unloading: no hook may call into code that is gone.
    for (auto& [thread, hook] : hooks) UnhookWindowsHookEx(hook.hook);
    for (auto& [window, entry] : windows) {
      if (!entry.gone && GetPropW(window, kTasksProperty) == entry.tasks) RemovePropW(window, kTasksProperty);
      FreeTasks(entry.tasks);
    }
  }
};

AsyncCallState& State() {
  static AsyncCallState state;
  return state;
}

// Drops the window's record and list, and the thread's hook with its last window.
void Forget(std::map<HWND, WindowEntry>::iterator found) {
  AsyncCallState& state = State();
  const DWORD thread = found->second.thread;
  FreeTasks(found->second.tasks);
  state.windows.erase(found);
  auto hook = state.hooks.find(thread);
  if (hook != state.hooks.end() && --hook->second.windows <= 0) {
    UnhookWindowsHookEx(hook->second.hook);
    state.hooks.erase(hook);
  }
}

LRESULT CALLBACK OnThreadMessage(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (message && message->message == WM_NCDESTROY) {
      ZephPluginMutexLocker lock(&State().mutex);
      auto found = State().windows.find(message->hwnd);
      if (found != State().windows.end()) {
        RemovePropW(message->hwnd, kTasksProperty);
        found->second.gone = true;
        if (!found->second.draining) Forget(found);
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Makes sure the window's thread is watched by a hook that lives as long as
// it can: set again by the window's own thread when another thread set it.
// False when it cannot be watched.
bool WatchThread(DWORD thread) {
  AsyncCallState& state = State();
  const DWORD caller = GetCurrentThreadId();
  auto hook = state.hooks.find(thread);
  if (hook != state.hooks.end()) {
    if (hook->second.owner == thread || caller != thread) return true;
    HHOOK owned = SetWindowsHookExW(WH_CALLWNDPROC, &OnThreadMessage, nullptr, thread);
    if (!owned) return true;  // the old hook watches as long as its thread lives
    UnhookWindowsHookEx(hook->second.hook);
    hook->second.hook = owned;
    hook->second.owner = caller;
    return true;
  }
  HHOOK installed = SetWindowsHookExW(WH_CALLWNDPROC, &OnThreadMessage, nullptr, thread);
  if (!installed) return false;
  state.hooks.emplace(thread, ThreadHook{installed, 0, caller});
  return true;
}

// Makes sure the window's thread is watched; false when it cannot be.
bool Watch(HWND window, ZephPluginList* tasks) {
  AsyncCallState& state = State();
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (!thread) return false;
  // A record left by a window whose thread ended without destroying it, now
  // that a new window has its handle.
  // While the old window's last batch still runs, its record stays theirs.
  auto stale = state.windows.find(window);
  if (stale != state.windows.end()) {
    if (stale->second.draining) return false;
    Forget(stale);
  }
  if (!WatchThread(thread)) return false;
  ++state.hooks.find(thread)->second.windows;
  state.windows[window] = WindowEntry{tasks, thread, 0, false};
  return true;
}

// The window's task list, made and watched on first use; null when it
// cannot be. Called with the state's mutex held.
ZephPluginList* TasksOf(HWND window) {
  auto* tasks = static_cast<ZephPluginList*>(GetPropW(window, kTasksProperty));
  if (tasks) {
    auto found = State().windows.find(window);
    if (found != State().windows.end()) WatchThread(found->second.thread);
    return tasks;
  }
  tasks = new (std::nothrow) ZephPluginList(0);
  if (!tasks) return nullptr;
  if (!SetPropW(window, kTasksProperty, tasks)) {  // no such window
    delete tasks;
    return nullptr;
  }
  if (!Watch(window, tasks)) {
    RemovePropW(window, kTasksProperty);
    delete tasks;
    return nullptr;
  }
  return tasks;
}
}  // namespace

void ZephPluginThreadAsyncCall::Call(HWND window, void (*fn)(void*), void* data) {
  Call(window, fn, data, nullptr);
}

void ZephPluginThreadAsyncCall::Call(HWND window, void (*fn)(void*), void* data, void (*drop)(void*)) {
  if (!window) {
    Drop(drop, data);
    return;
  }
  try {
    ZephPluginMutexLocker lock(&State().mutex);
    ZephPluginList* tasks = TasksOf(window);
    if (!tasks) {
      Drop(drop, data);
      return;
    }
    auto* task = new (std::nothrow) Task{fn, data, drop};
    if (!task) {
      Drop(drop, data);
      return;
    }
    const int before = tasks->GetSize();
    tasks->AddTail(task);
    if (tasks->GetSize() == before) {
      delete task;
      Drop(drop, data);
      return;
    }
    // Setting the timer again restarts it: the tasks run 500 ms after the last call.
    SetTimer(window, kTimerId, kDelayMs, &ZephPluginThreadAsyncCall::OnAsyncTimer);
  } catch (...) {
    // Out of memory for the window's record (before the task was made):
    // nothing is queued.
    Drop(drop, data);
  }
}

void ZephPluginThreadAsyncCall::Watch(HWND window) {
  if (!window || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return;
  try {
    ZephPluginMutexLocker lock(&State().mutex);
    TasksOf(window);
  } catch (...) {
    // Out of memory for the window's record: the first call tries again.
  }
}

void CALLBACK ZephPluginThreadAsyncCall::OnAsyncTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  AsyncCallState& state = State();
  state.mutex.Lock();
  KillTimer(window, id);
  auto found = state.windows.find(window);
  if (found == state.windows.end()) {
    state.mutex.Unlock();
    return;
  }
  ZephPluginList* tasks = found->second.tasks;
  ++found->second.draining;
  // A task may destroy the window: the list then stays until the batch is
  // done. Tasks queued while the batch runs join it.
  while (tasks->GetSize() > 0) {
    auto* task = static_cast<Task*>(tasks->Remove(0));
    if (!task) continue;
    // Each task runs unlocked: it may run page script that tears a plug-in
    // down and joins a worker which is queueing a call meanwhile.
    state.mutex.Unlock();
    if (task->fn) {
      try {
        task->fn(task->data);
      } catch (...) {
        // Nothing may unwind through the system's timer dispatch.
      }
    }
    delete task;
    state.mutex.Lock();
  }
  // The record stays while a drain runs (nothing forgets or replaces it).
  found = state.windows.find(window);
  if (found != state.windows.end() && --found->second.draining == 0 && found->second.gone) Forget(found);
  state.mutex.Unlock();
}
