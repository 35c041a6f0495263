// Child process of the process tests, written on the plain Win32 API so that
// it is an independent peer of the class under test.
//   ZephProcessHost exit <code>              ends with that exit code
//   ZephProcessHost args <report> ...        writes its command line, then each
//                                            argument after <report>, one a line
//   ZephProcessHost env <report>             writes every environment entry
//   ZephProcessHost std <text>               writes <text> to its standard output
//                                            and "err:<text>" to its standard error
//   ZephProcessHost inherit <handle>         signals the event of that (hex) handle
//                                            value: exit 0, or 6 when not inherited
//   ZephProcessHost integrity <report>       writes its integrity level (hex RID)
//   ZephProcessHost wait <event name>        waits for the named event: exit 0, or 4
//   ZephProcessHost job <event name> <report>
//                                            enters the test programs' job, starts
//                                            "wait <event name>" and writes its
//                                            process id; exit 0, or 3
// Reports are UTF-16 text, one item per line (LF).
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "ZephTestJob.h"

namespace {

bool WriteReport(const wchar_t* path, const std::wstring& text) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  const bool ok = WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
  CloseHandle(file);
  return ok;
}

bool WriteText(DWORD which, const std::string& text) {
  HANDLE handle = GetStdHandle(which);
  DWORD written = 0;
  return handle && handle != INVALID_HANDLE_VALUE &&
         WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring mode = argv[1];
  if (mode == L"exit") return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  if (mode == L"args") {
    std::wstring text = GetCommandLineW();
    text += L'\n';
    for (int i = 3; i < argc; ++i) {
      text += argv[i];
      text += L'\n';
    }
    return WriteReport(argv[2], text) ? 0 : 3;
  }
  if (mode == L"env") {
    std::wstring text;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; entry && *entry; entry += std::wcslen(entry) + 1) {
      text += entry;
      text += L'\n';
    }
    FreeEnvironmentStringsW(block);
    return WriteReport(argv[2], text) ? 0 : 3;
  }
  if (mode == L"std") {
    char narrow[256] = {};
    WideCharToMultiByte(CP_ACP, 0, argv[2], -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    const bool out = WriteText(STD_OUTPUT_HANDLE, narrow);
    const bool err = WriteText(STD_ERROR_HANDLE, std::string("err:") + narrow);
    return out && err ? 0 : 5;
  }
  if (mode == L"inherit") {
    const auto value = static_cast<uintptr_t>(std::wcstoull(argv[2], nullptr, 16));
    return SetEvent(reinterpret_cast<HANDLE>(value)) ? 0 : 6;
  }
  if (mode == L"integrity") {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 3;
    unsigned char buffer[256];
    DWORD size = 0;
    const bool ok = GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size);
    CloseHandle(token);
    if (!ok) return 3;
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
    const DWORD rid = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
    wchar_t text[16];
    std::swprintf(text, 16, L"%lx\n", rid);
    return WriteReport(argv[2], text) ? 0 : 3;
  }
  if (mode == L"wait") {
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
    if (!event) return 3;
    const DWORD result = WaitForSingleObject(event, 60000);
    CloseHandle(event);
    return result == WAIT_OBJECT_0 ? 0 : 4;
  }
  if (mode == L"job" && argc >= 4) {
    if (!zephtest::EndChildrenWithThisProcess()) return 3;
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 3;
    std::wstring line = L"\"" + std::wstring(self, length) + L"\" wait " + argv[2];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &child)) {
      return 3;
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return WriteReport(argv[3], std::to_wstring(child.dwProcessId) + L"\n") ? 0 : 3;
  }
  return 2;
}
