// ZephPluginThread: a named worker thread that keeps its object alive while it
// runs (the thread holds one reference and drops it as its last act) and
// initialises COM around a plain start function. Also the process-wide hand-off
// of calls to the main thread: a queue drained by a 20 ms thread timer of the
// thread that loaded the library, or at once when queued from that thread.
#pragma once

#include <windows.h>

#include "ZephPluginObject.h"
#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZephPluginList;
class ZephPluginMutex;

class ZEPHPLUGINSYSTEM_API ZephPluginThread : public ZephPluginObject {
 public:
  explicit ZephPluginThread(const ZephPluginString& name);
  // Neither waits for nor stops the thread: a running thread holds a
  // reference, so this runs after Run has returned or when never started.
  ~ZephPluginThread() override;

  // Ignored for a null function or when already started; a thread that cannot
  // be created leaves the object not started.
  void Start(void (*fn)(void*), void* data);
  // The same without a start function, for subclasses that override Run.
  void Start();
  // Waits without limit for the thread to end; the object then counts as not
  // started and may be started again.
  void Join();
  // Whether a thread was created and not yet joined; an owner that waits for
  // the thread's own signal before joining must not wait for one never made.
  bool IsStarted() const { return m_thread != nullptr; }

  // Runs fn(data) on the main thread, after the calls queued before it. From
  // the main thread it runs before returning; from another thread it is queued
  // for the 20 ms timer, and with `wait` the caller blocks (dispatching its own
  // window messages) until it has run. No lock is held while a call runs, so a
  // call may wait for a thread that queues another call.
  static void CallOnMainThread(void (*fn)(void*), void* data, bool wait);
  static unsigned long GetCurrentThreadID();
  // The main thread is the first thread of this process in a system thread
  // snapshot, taken on every call; none when the snapshot fails.
  static bool IsMainThread();

 protected:
  // Initialises COM (apartment model), calls the start function, uninitialises.
  virtual void Run();

 private:
  friend class ZephPluginThreadModule;
  // Tells whether its worker's thread was made.
  friend class ZephPluginHttpRequest;

  static unsigned long WINAPI Run(void* thread);
  static unsigned long GetMainThreadID();
  static void CALLBACK MainThreadCB(HWND window, UINT message, UINT_PTR id, DWORD time);

  HANDLE m_thread;
  void (*m_fn)(void*);
  void* m_data;
  ZephPluginString m_name;

  // Queued calls as consecutive triples (function, data, completion event or
  // null), guarded by the mutex, which is released while a call runs.
  static ZephPluginList* _gblAsyncTaskList;
  static ZephPluginMutex* _gblAsyncTaskMutex;
  static UINT_PTR _gblAsyncTaskTimer;
  // The thread draining the queue (0 when none), under the mutex.
  static DWORD _gblDrainingThread;
};
