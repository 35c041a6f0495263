// ZephPluginTimer: a multimedia timer. Its callback runs on the system's
// multimedia timer thread, not on the creating thread; destroying the timer
// waits for a callback in progress.
#pragma once

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginTimer {
 public:
  // Starts at once: every `delay` ms when periodic, otherwise once. A timer the
  // system refuses never fires.
  ZephPluginTimer(unsigned delay, void (*fn)(void*), void* data, bool periodic);
  // Stops the timer and forgets the callback.
  virtual ~ZephPluginTimer();
  ZephPluginTimer(const ZephPluginTimer&) = delete;
  ZephPluginTimer& operator=(const ZephPluginTimer&) = delete;

  // Calls fn(data) on the calling thread (nothing without a function).
  void OnTimerCB();

 private:
  static void __stdcall OnTimerCB(unsigned id, unsigned message, unsigned long long user, unsigned long long,
                                  unsigned long long);

  unsigned m_id;
  void (*m_fn)(void*);
  void* m_data;
};
