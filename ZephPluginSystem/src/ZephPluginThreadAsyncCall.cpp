#include "ZephPluginThreadAsyncCall.h"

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
};

// Guards the task lists of all windows; held while a window's tasks run.
ZephPluginMutex& TasksMutex() {
  static ZephPluginMutex mutex;
  return mutex;
}
}  // namespace

void ZephPluginThreadAsyncCall::Call(HWND window, void (*fn)(void*), void* data) {
  ZephPluginMutexLocker lock(&TasksMutex());
  auto* tasks = static_cast<ZephPluginList*>(GetPropW(window, kTasksProperty));
  if (!tasks) {
    tasks = new (std::nothrow) ZephPluginList(0);
    if (!tasks) return;
    if (!SetPropW(window, kTasksProperty, tasks)) {  // no such window
      delete tasks;
      return;
    }
  }
  auto* task = new (std::nothrow) Task{fn, data};
  if (!task) return;
  const int before = tasks->GetSize();
  tasks->AddTail(task);
  if (tasks->GetSize() == before) {
    delete task;
    return;
  }
  // Setting the timer again restarts it: the tasks run 500 ms after the last call.
  SetTimer(window, kTimerId, kDelayMs, &ZephPluginThreadAsyncCall::OnAsyncTimer);
}

void CALLBACK ZephPluginThreadAsyncCall::OnAsyncTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  ZephPluginMutexLocker lock(&TasksMutex());
  KillTimer(window, id);
  auto* tasks = static_cast<ZephPluginList*>(GetPropW(window, kTasksProperty));
  if (!tasks) return;
  while (tasks->GetSize() > 0) {
    auto* task = static_cast<Task*>(tasks->Remove(0));
    if (!task) continue;
    if (task->fn) {
      try {
        task->fn(task->data);
      } catch (...) {
        // Nothing may unwind through the system's timer dispatch.
      }
    }
    delete task;
  }
}
