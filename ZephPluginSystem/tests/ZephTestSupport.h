// Helpers shared by the ZephPluginSystem tests: message pumping with a limit,
// an owner for kernel handles, tasks queued on the thread's messages, a
// guard against hangs, scratch folders, file contents, child
// processes and the process's memory figures.
#pragma once

#include <objbase.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zephtest {

// Generous limit for things that must happen; a failure, not a timing check.
constexpr DWORD kPatienceMs = 120000;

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

// Ends this thread's COM once the calls its queue holds for the thread's
// apartment (a peer's call, a peer's release) have run, as the system's own
// end of COM runs them. Wine's leaves an apartment ended with a call queued to
// that call's server thread, which takes the apartment down and then waits for
// itself: every later release of a published object in the process waits
// with it. A fixture that ends its thread's COM uses this.
inline void EndThreadCOM() {
  MSG message;
  for (int n = 0; n < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoUninitialize();
}

// Bytes the process holds for itself now (private bytes), and the most it
// has held in memory at once (peak working set). 0 when they cannot be read.
struct MemoryFigures {
  SIZE_T privateBytes = 0;
  SIZE_T peakWorkingSet = 0;
};
inline MemoryFigures ProcessMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  MemoryFigures figures;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
    // The commit charge: the private bytes (Wine leaves PrivateUsage unset).
    figures.privateBytes = counters.PagefileUsage;
    figures.peakWorkingSet = counters.PeakWorkingSetSize;
  }
  return figures;
}
// How far `after` lies above `before`, 0 when below.
inline SIZE_T Growth(SIZE_T before, SIZE_T after) { return after > before ? after - before : 0; }
constexpr SIZE_T kMiB = 1024 * 1024;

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

// Work queued on this thread's messages: a posted task runs when the thread
// next dispatches them, as a browser or a container runs its own queued work
// (a layout change, an element's removal).
class PostedTasks {
 public:
  PostedTasks() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PostedTasks::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZephTestPostedTasks";
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                               nullptr);
  }
  // Tasks still queued then never run.
  ~PostedTasks() { DestroyWindow(m_window); }
  PostedTasks(const PostedTasks&) = delete;
  PostedTasks& operator=(const PostedTasks&) = delete;

  void Post(std::function<void()> task) {
    auto* queued = new std::function<void()>(std::move(task));
    if (!PostMessageW(m_window, WM_APP, 0, reinterpret_cast<LPARAM>(queued))) delete queued;
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    (*task)();
    return 0;
  }
  HWND m_window = nullptr;
};

// Turns a hang into a failure: a call that must return on this thread, and
// cannot be waited for from it, is guarded for the life of the guard. When
// the patience limit passes first, the guard says what hung and ends the
// process with a non-zero code.
class HangGuard {
 public:
  explicit HangGuard(const char* what, DWORD limitMs = kPatienceMs)
      : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    HANDLE done = m_done.get();
    m_thread = std::thread([done, what, limitMs] {
      if (WaitForSingleObject(done, limitMs) != WAIT_TIMEOUT) return;
      char text[256];
      const int length = std::snprintf(text, sizeof text, "\n%s did not return within %lu ms\n", what,
                                       static_cast<unsigned long>(limitMs));
      DWORD written = 0;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
      TerminateProcess(GetCurrentProcess(), 71);
    });
  }
  ~HangGuard() {
    SetEvent(m_done.get());
    m_thread.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  UniqueHandle m_done;
  std::thread m_thread;
};

inline bool IsSignalled(HANDLE handle, DWORD waitMs = 0) {
  return WaitForSingleObject(handle, waitMs) == WAIT_OBJECT_0;
}

// A name no other test process uses.
inline std::wstring UniqueName(const wchar_t* what) {
  static std::atomic<int> counter{0};
  return std::wstring(what) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
}

// The folder of the running test program (where the hosts are built), with a
// trailing backslash.
inline std::wstring BinFolder() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, n);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder;
}

// A new folder under the system's temporary folder, removed with its content.
class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    m_path = std::wstring(temp, n) + UniqueName(L"ZephTest");
    CreateDirectoryW(m_path.c_str(), nullptr);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_path), ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Without a trailing backslash.
  const std::wstring& path() const { return m_path; }
  std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

 private:
  std::wstring m_path;
};

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

inline std::string ReadBytes(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A file of UTF-16 units as written by the hosts.
inline std::wstring ReadUtf16(const std::wstring& path) {
  const std::string bytes = ReadBytes(path);
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  return text;
}

inline std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Runs a command line to its end; the exit code, or 0xFFFFFFFF when it does
// not start or does not end within the patience limit.
inline DWORD RunProgram(std::wstring commandLine, DWORD flags = 0) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                      &process)) {
    return 0xFFFFFFFF;
  }
  UniqueHandle owner(process.hProcess);
  CloseHandle(process.hThread);
  DWORD code = 0xFFFFFFFF;
  if (IsSignalled(owner.get(), kPatienceMs)) GetExitCodeProcess(owner.get(), &code);
  return code;
}

}  // namespace zephtest
