// A COM library stand-in for the registration tool's tests. Each entry appends
// a line "<entry> <file name of this library>" (UTF-16) to the file that
// REGLIB_LOG names, and returns the code that REGLIB_RESULT gives (S_OK when
// unset). Built several ways: REGLIB_REGISTER_ONLY leaves out the
// unregistration entry; REGLIB_WITH_DEPENDENCY makes the library import
// another one that lies only in its own folder.
#include <windows.h>

#include <cwchar>
#include <string>

#ifdef REGLIB_WITH_DEPENDENCY
extern "C" __declspec(dllimport) int RegLibDependencyAnswer();
#endif

namespace {

HMODULE g_self = nullptr;

std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
}

void Log(const wchar_t* entry) {
  const std::wstring logPath = Environment(L"REGLIB_LOG");
  if (logPath.empty()) return;
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(g_self, self, MAX_PATH);
  std::wstring name(self, n);
  name.erase(0, name.find_last_of(L"\\/") + 1);
  const std::wstring line = std::wstring(entry) + L" " + name + L"\n";
  const HANDLE file = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
}

HRESULT Answer(const wchar_t* entry) {
#ifdef REGLIB_WITH_DEPENDENCY
  if (RegLibDependencyAnswer() != 42) return E_UNEXPECTED;
#endif
  Log(entry);
  const std::wstring result = Environment(L"REGLIB_RESULT");
  return result.empty() ? S_OK : static_cast<HRESULT>(wcstoul(result.c_str(), nullptr, 0));
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() { return Answer(L"register"); }

#ifndef REGLIB_REGISTER_ONLY
extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() { return Answer(L"unregister"); }
#endif
