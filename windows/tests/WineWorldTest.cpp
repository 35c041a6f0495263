// The Windows world the tests run in: the headless Wine prefix that
// scripts/wine-run creates (null graphics driver, Arial replaced by Liberation
// Sans).
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

TEST(WineWorld, WindowsWorkWithoutADisplay) {
  HWND window = CreateWindowExW(0, L"STATIC", L"headless", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  DestroyWindow(window);
}

TEST(WineWorld, ArialIsLiberationSans) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
  ASSERT_NE(font, nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  // The naming table of the font actually selected.
  const DWORD nameTable = 'n' | ('a' << 8) | ('m' << 16) | ('e' << 24);
  const DWORD size = GetFontData(dc, nameTable, 0, nullptr, 0);
  std::vector<char> data(size == GDI_ERROR ? 0 : size);
  if (!data.empty()) GetFontData(dc, nameTable, 0, data.data(), size);
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);

  ASSERT_FALSE(data.empty());
  const std::string bytes(data.begin(), data.end());
  const std::string wide("\0L\0i\0b\0e\0r\0a\0t\0i\0o\0n", 20);  // UTF-16 big-endian names
  EXPECT_TRUE(bytes.find("Liberation") != std::string::npos || bytes.find(wide) != std::string::npos);
}

// What a test program starts ends with it (ZephTestJob.h): a host that enters
// the programs' job starts a child that waits on an event nobody sets, and
// ends; the child ends with it, not at its own limit (exit code 4).
TEST(WineWorld, ProcessesAProgramStartsEndWithIt) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  std::wstring folder(self, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring id = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
  const std::wstring report = std::wstring(temp) + L"wineworld-job-" + id + L".txt";
  const std::wstring eventName = L"WineWorldJob-" + id;
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_NE(never, nullptr);

  std::wstring line = L"\"" + folder + L"ZephProcessHost.exe\" job " + eventName + L" \"" + report + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION host{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &host));
  CloseHandle(host.hThread);
  EXPECT_EQ(WaitForSingleObject(host.hProcess, 120000), WAIT_OBJECT_0);
  DWORD hostCode = 1;
  GetExitCodeProcess(host.hProcess, &hostCode);
  CloseHandle(host.hProcess);
  ASSERT_EQ(hostCode, 0u);

  // The host writes its child's id in UTF-16.
  wchar_t text[32] = {};
  HANDLE file =
      CreateFileW(report.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD read = 0;
  ReadFile(file, text, sizeof text - sizeof(wchar_t), &read, nullptr);
  CloseHandle(file);
  DeleteFileW(report.c_str());
  const DWORD pid = static_cast<DWORD>(std::wcstoul(text, nullptr, 10));
  ASSERT_NE(pid, 0u);
  HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  if (child) {
    // Gone already, or going: the event is never set.
    EXPECT_EQ(WaitForSingleObject(child, 120000), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(child, &code);
    EXPECT_NE(code, 4u) << "the child ended at its own limit, not with the host";
    EXPECT_NE(code, STILL_ACTIVE);
    TerminateProcess(child, 9);
    CloseHandle(child);
  }
  CloseHandle(never);
}

}  // namespace
