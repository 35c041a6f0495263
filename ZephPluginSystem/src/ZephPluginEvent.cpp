#include "ZephPluginEvent.h"

ZephPluginEvent::ZephPluginEvent()
    : m_event(CreateEventW(nullptr, /*bManualReset=*/FALSE, /*bInitialState=*/FALSE, nullptr)) {}

ZephPluginEvent::~ZephPluginEvent() {
  if (m_event) CloseHandle(m_event);
}

int ZephPluginEvent::Raise() {
  if (!m_event) return -1;
  return SetEvent(m_event) ? 0 : -1;
}

int ZephPluginEvent::Wait(int ms) {
  if (!m_event) return -1;
  const DWORD timeout = ms <= 0 ? INFINITE : static_cast<DWORD>(ms);
  for (;;) {
    // MWMO_INPUTAVAILABLE: messages already in the queue before the wait count too.
    const DWORD result = MsgWaitForMultipleObjectsEx(1, &m_event, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0) return 0;
    if (result == WAIT_TIMEOUT) return 1;
    if (result != WAIT_OBJECT_0 + 1) return -1;
    // A burst of messages; the next wait starts with the full time-out again.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}
