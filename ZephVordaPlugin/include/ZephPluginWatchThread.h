// ZephPluginWatchThread: waits for the viewer process to end and then posts
// the registered message "Q2Interrupted" (exit code in wParam) to the plug-in
// window, unless it was stopped first. Owns the process handle.
#pragma once

#include <windows.h>

#include <atomic>

#include "ZephPluginThread.h"

class ZephPluginWatchThread : public ZephPluginThread {
 public:
  // Takes ownership of `process`, which may be null (the wait then fails at
  // once).
  ZephPluginWatchThread(HANDLE process, HWND window);
  ~ZephPluginWatchThread() override;

  // Sets the stop flag and joins the thread; nothing is posted afterwards.
  void Stop();

 protected:
  void Run() override;

 private:
  HANDLE m_process;
  HWND m_window;
  std::atomic<bool> m_stop;
};
