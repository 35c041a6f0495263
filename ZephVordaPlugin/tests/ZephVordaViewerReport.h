// What the plug-ins' tests read from the fake viewer's report (ZephFakeViewer
// writes one line per event), the end of viewers a test left serving or
// hanging, and a clock for the teardown's wait that moves only once the
// viewer has stopped answering.
#pragma once

#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "ZephPluginCommunicationLayerCOM.h"
#include "ZephPluginInstance.h"
#include "ZephTestSupport.h"

namespace vordatest {

// Whether the fake viewer writing `report` has reported `text`.
inline bool Reported(const std::wstring& report, const char* text) {
  return zephtest::ReadBytes(report).find(text) != std::string::npos;
}

// Ends the fake viewers that reported to `report` ("pid <n>") and still run.
inline void EndViewers(const std::wstring& report) {
  const std::string bytes = zephtest::ReadBytes(report);
  for (size_t at = bytes.find("pid "); at != std::string::npos; at = bytes.find("pid ", at + 4)) {
    const DWORD pid = static_cast<DWORD>(std::strtoul(bytes.c_str() + at + 4, nullptr, 10));
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
      TerminateProcess(process, 9);
      WaitForSingleObject(process, zephtest::kPatienceMs);
      CloseHandle(process);
    }
  }
}

// Ends this thread's COM and starts it again, as a host's thread that ends
// does. The end lets go of every proxy the thread's apartment still holds, a
// call into each one's process: none may be left on a viewer that stopped
// answering (the fake viewer hangs longer than the guard's limit).
inline void EndThreadCOMWhileTheViewerHangs() {
  {
    zephtest::HangGuard guard("the end of the thread's COM while the viewer hangs");
    CoUninitialize();
  }
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
}

// Sets a property of a connected `instance` and waits until its property
// thread has taken the value, which it then sends to the viewer by a call
// queued for the window's thread. This thread's messages are not dispatched
// meanwhile: the send waits for the next code that dispatches them.
inline bool PropertyHandled(ZephPluginInstance& instance, const wchar_t* name, const wchar_t* value) {
  if (instance.SetProperty(name, value, 0) != S_OK) return false;
  const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
  ZephPluginString taken;
  while (instance.GetProperty(name, taken) != S_OK || std::wstring(taken.GetWideCharPtr()) != value) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(10);
  }
  return true;
}

// While alive, the teardown's clock (of the plug-in code linked into this
// program) stands still until the fake viewer writing `report` has stopped
// answering ("hang"), and then leaps an hour at every reading: the wait for
// the viewer's answer ends at its first look after the hang, however fast
// the machine. Nothing else bounds that wait.
class ClockThatLeapsOnceTheViewerHangs {
 public:
  explicit ClockThatLeapsOnceTheViewerHangs(const std::wstring& report) {
    Report() = &report;
    m_previous = ZephPluginCommunicationLayerCOM::SetClock(&Now);
  }
  ~ClockThatLeapsOnceTheViewerHangs() {
    ZephPluginCommunicationLayerCOM::SetClock(m_previous);
    Report() = nullptr;
  }
  ClockThatLeapsOnceTheViewerHangs(const ClockThatLeapsOnceTheViewerHangs&) = delete;
  ClockThatLeapsOnceTheViewerHangs& operator=(const ClockThatLeapsOnceTheViewerHangs&) = delete;

 private:
  static const std::wstring*& Report() {
    static const std::wstring* report = nullptr;
    return report;
  }
  static ULONGLONG Now() {
    static std::atomic<ULONGLONG> now{0};
    if (!Report() || !Reported(*Report(), "hang\n")) return now;
    return now += 3600000;
  }
  ZephPluginCommunicationLayerCOM::Clock m_previous;
};

}  // namespace vordatest
