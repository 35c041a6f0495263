// The work of the registration tool, kept apart from the process entry so that
// tests can run it in their own process and fail or count its system calls.
#pragma once

#include <windows.h>

// Exit codes of the tool; a negative HRESULT of the library's entry is the
// exit code as it is.
enum RegisterLibraryQ2ExitCode : int {
  kRegisterLibraryQ2Done = 0,
  kRegisterLibraryQ2SplitFailed = 10,
  kRegisterLibraryQ2NoLibrary = 11,
  kRegisterLibraryQ2NotLoadable = 12,
  kRegisterLibraryQ2NoEntry = 13,
};

// The system calls the tool makes, in one replaceable table.
struct RegisterLibraryQ2Calls {
  LPWSTR*(WINAPI* splitCommandLine)(LPCWSTR commandLine, int* count);
  HMODULE(WINAPI* getModuleHandle)(LPCWSTR name);
  HMODULE(WINAPI* loadLibraryEx)(LPCWSTR path, HANDLE reserved, DWORD flags);
  FARPROC(WINAPI* getProcAddress)(HMODULE module, LPCSTR name);
  HLOCAL(WINAPI* localFree)(HLOCAL memory);
};

// CommandLineToArgvW, GetModuleHandleW, LoadLibraryExW, GetProcAddress and
// LocalFree of the system.
const RegisterLibraryQ2Calls& RegisterLibraryQ2SystemCalls();

// Registers (or, with "/u", unregisters) the library named on `commandLine`,
// which starts with the program name as GetCommandLineW gives it, and returns
// the process exit code. A library it loads stays loaded.
int RegisterLibraryQ2Run(LPCWSTR commandLine,
                         const RegisterLibraryQ2Calls& calls = RegisterLibraryQ2SystemCalls());
