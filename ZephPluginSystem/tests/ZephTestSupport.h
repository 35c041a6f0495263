// Helpers shared by the ZephPluginSystem tests: message pumping with a limit,
// and an owner for kernel handles.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

namespace zephtest {

// Generous limit for things that must happen; a failure, not a timing check.
constexpr DWORD kPatienceMs = 20000;

// Dispatches this thread's messages until `done` holds; false when the limit
// passes first.
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = kPatienceMs) {
  const ULONGLONG deadline = GetTickCount64() + limitMs;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// Dispatches this thread's messages for `ms` milliseconds.
inline void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle = nullptr) : m_handle(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) put(std::exchange(other.m_handle, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return m_handle; }
  void put(HANDLE handle) {
    reset();
    m_handle = handle;
  }
  void reset() {
    if (m_handle && m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    m_handle = nullptr;
  }

 private:
  HANDLE m_handle;
};

inline UniqueHandle NewManualEvent() { return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

inline bool IsSignalled(HANDLE handle, DWORD waitMs = 0) {
  return WaitForSingleObject(handle, waitMs) == WAIT_OBJECT_0;
}

}  // namespace zephtest
