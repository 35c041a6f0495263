// ZephPluginEvent: an unnamed auto-reset event whose wait keeps the waiting
// thread's messages flowing, so a user-interface thread can wait on it.
#pragma once

#include <windows.h>

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginEvent {
 public:
  // Not signalled.
  ZephPluginEvent();
  ~ZephPluginEvent();
  ZephPluginEvent(const ZephPluginEvent&) = delete;
  ZephPluginEvent& operator=(const ZephPluginEvent&) = delete;

  // Signals; 0, or -1 on failure.
  int Raise();
  // Waits `ms` milliseconds (no limit when ms <= 0), dispatching this thread's
  // messages as they come; the time-out starts again after each burst of
  // messages. 0 signalled (the event resets), 1 timed out, -1 failed.
  int Wait(int ms);

 private:
  // The main-thread queue checks that its completion event was created.
  friend class ZephPluginThread;

  HANDLE m_event;
};
