// Second process for the global mutex tests, written on the plain Win32 API so
// that it is an independent peer of the class under test.
//   ZephGlobalMutexHost <mutex> <ready event> <release event> hold|abandon
// Takes the named mutex, signals "ready", waits for "release", then releases
// the mutex (hold) or ends while still owning it (abandon).
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  const bool abandon = std::wcscmp(argv[4], L"abandon") == 0;
  if (!abandon && std::wcscmp(argv[4], L"hold") != 0) return 2;

  HANDLE mutex = CreateMutexW(nullptr, /*bInitialOwner=*/FALSE, argv[1]);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  if (!mutex || !ready || !release) return 3;
  if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 3;
  SetEvent(ready);
  if (WaitForSingleObject(release, 60000) != WAIT_OBJECT_0) return 4;
  if (!abandon) ReleaseMutex(mutex);
  // Abandoning: the process ends owning the mutex; the system marks it abandoned.
  return 0;
}
