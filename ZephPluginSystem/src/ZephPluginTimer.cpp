#include "ZephPluginTimer.h"

// clang-format off
#include <windows.h>  // first: mmsystem.h needs its types
#include <mmsystem.h>
// clang-format on

ZephPluginTimer::ZephPluginTimer(unsigned delay, void (*fn)(void*), void* data, bool periodic)
    : m_id(0), m_fn(fn), m_data(data) {
  // Synchronous kill: stopping the timer waits for a callback in progress, so
  // the object can be deleted right after.
  const UINT kind =
      (periodic ? TIME_PERIODIC : TIME_ONESHOT) | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS;
  m_id = timeSetEvent(delay, /*uResolution=*/0, &ZephPluginTimer::OnTimerCB,
                      reinterpret_cast<DWORD_PTR>(this), kind);
}

ZephPluginTimer::~ZephPluginTimer() {
  if (m_id) timeKillEvent(m_id);
  m_id = 0;
  m_fn = nullptr;
  m_data = nullptr;
}

void ZephPluginTimer::OnTimerCB() {
  if (m_fn) m_fn(m_data);
}

void __stdcall ZephPluginTimer::OnTimerCB(unsigned, unsigned, unsigned long long user, unsigned long long,
                                          unsigned long long) {
  auto* timer = reinterpret_cast<ZephPluginTimer*>(user);
  if (!timer) return;
  try {
    timer->OnTimerCB();
  } catch (...) {
    // Nothing may unwind into the system's timer thread.
  }
}
