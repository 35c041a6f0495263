// The processes that a test program starts, and the ones they start, end
// with it, however it ends: they run in a job that ends its processes when its
// last handle closes, and the program holds the only one. A viewer or host
// that a test left running would otherwise keep the test's output open, and
// ctest waiting on it long after the test ended.
#pragma once

#include <windows.h>

namespace zephtest {

// Puts this process (and so every process it starts from now on) in such a
// job. False when the system refused: the children then outlive it.
inline bool EndChildrenWithThisProcess() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job, GetCurrentProcess())) {
    CloseHandle(job);
    return false;
  }
  // Not inheritable and never closed: it closes as this process ends.
  return true;
}

}  // namespace zephtest
