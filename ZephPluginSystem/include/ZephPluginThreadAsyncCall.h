// ZephPluginThreadAsyncCall: defers calls to the thread that owns a window.
// Calls made within 500 ms of each other run together, in call order, 500 ms
// after the last one, from a timer of the window. A window's task list dies
// with the window, with any task not yet run. No lock is held while a task
// runs, so a task may wait for a thread that queues another call.
#pragma once

#include <windows.h>

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginThreadAsyncCall {
 public:
  // Queues fn(data) on the window's task list (the window property
  // "ThreadAsyncCallTasksList", created by the first call) and restarts the
  // window's 500 ms timer. Nothing is queued when the list cannot be created.
  static void Call(HWND window, void (*fn)(void*), void* data);
  // The same for a task that owns `data`: when the task is dropped unrun (its
  // window went first, or nothing could be queued), drop(data) frees it.
  // Drop functions run on the thread that drops the task and only free.
  static void Call(HWND window, void (*fn)(void*), void* data, void (*drop)(void*));
  // Makes the window's task list on the window's own thread (nothing on any
  // other thread). What frees the list with its window ends with the thread
  // that made the list: made here, it outlives worker threads that queue
  // calls and end before the window goes.
  static void Watch(HWND window);

 private:
  static void CALLBACK OnAsyncTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
};
