// Entry point of the Windows test programs. Output goes out in binary mode: the
// C runtime's text mode would end every line with CR LF, and test discovery on
// the Linux side reads the test names from that output.
//
// A process that dies of an unhandled exception (an access violation, in any
// thread) ends with exit code 0 under Wine, so ctest would count a crash as a
// pass. A top-level exception filter reports the exception and ends the process
// with a fixed non-zero code instead. It is not a vectored handler: those also
// see exceptions that the code catches and handles itself. std::abort needs
// nothing: it already ends with code 3.
//
// The processes a test starts end with the test program (ZephTestJob.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "ZephTestJob.h"

namespace {

// Fixed, so that its low byte survives the 8-bit exit status Wine hands to the
// Linux side (an exception code such as 0xC0000100 would arrive as 0).
constexpr UINT kCrashExitCode = 70;

// Writes straight to the handle: the crashed thread may hold the C runtime's
// stream locks.
void WriteStderr(const char* text, int length) {
  if (length <= 0) return;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

LONG WINAPI ReportUnhandledException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
  char text[256];
  int length;
  if (record && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    length =
        std::snprintf(text, sizeof text,
                      "\nUnhandled exception 0x%08lX (access violation, %s 0x%p) at 0x%p in thread %lu\n",
                      static_cast<unsigned long>(record->ExceptionCode),
                      record->ExceptionInformation[0] == 0   ? "reading"
                      : record->ExceptionInformation[0] == 8 ? "executing"
                                                             : "writing",
                      reinterpret_cast<void*>(record->ExceptionInformation[1]), record->ExceptionAddress,
                      static_cast<unsigned long>(GetCurrentThreadId()));
  } else if (record) {
    length = std::snprintf(text, sizeof text, "\nUnhandled exception 0x%08lX at 0x%p in thread %lu\n",
                           static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress,
                           static_cast<unsigned long>(GetCurrentThreadId()));
  } else {
    length = std::snprintf(text, sizeof text, "\nUnhandled exception in thread %lu\n",
                           static_cast<unsigned long>(GetCurrentThreadId()));
  }
  WriteStderr(text, length < static_cast<int>(sizeof text) ? length : static_cast<int>(sizeof text) - 1);
  TerminateProcess(GetCurrentProcess(), kCrashExitCode);
  return EXCEPTION_EXECUTE_HANDLER;  // Not reached.
}

}  // namespace

int main(int argc, char** argv) {
  SetUnhandledExceptionFilter(ReportUnhandledException);
  if (!zephtest::EndChildrenWithThisProcess()) {
    std::fprintf(stderr, "warning: the processes the tests start may outlive them (no job: error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
