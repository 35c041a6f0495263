/*
 * Waits for a process to end, then posts its exit code to a window, or 0 when there is none to
 * read. Waiting in 500 ms slices lets Stop, which sets the flag and joins, take effect soon; a
 * stopped run posts nothing.
 */
#include "ZephPluginWatchThread.h"

namespace {
constexpr DWORD kSliceMs = 500;
}

ZephPluginWatchThread::ZephPluginWatchThread(HANDLE process, HWND window)
    : ZephPluginThread(L"WatchThread"), m_process(process), m_window(window), m_stop(false) {}

ZephPluginWatchThread::~ZephPluginWatchThread() {
  if (m_process) CloseHandle(m_process);
}

void ZephPluginWatchThread::Stop() {
  m_stop = true;
  Join();
}

void ZephPluginWatchThread::Run() {
  for (;;) {
    const DWORD woken = m_process ? WaitForSingleObject(m_process, kSliceMs) : WAIT_FAILED;
    if (m_stop) return;
    if (woken != WAIT_TIMEOUT) break;
  }
  if (!m_window) return;
  DWORD code = 0;
  if (!m_process || !GetExitCodeProcess(m_process, &code)) code = 0;
  PostMessageW(m_window, RegisterWindowMessageW(L"Q2Interrupted"), static_cast<WPARAM>(code), 0);
}
