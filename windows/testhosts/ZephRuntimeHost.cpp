// Second process for the runtime tests whose state is fixed when the library
// loads or on its first use (message catalog language, trace channels) or that
// take over the process's standard streams (console).
//   ZephRuntimeHost nls <report> <catalog> <key> <default> <root>...
//       writes QueryNLS's answer after adding the roots in order
//   ZephRuntimeHost trace <report> <channel>...
//       writes, for each channel, 1 or 0 for IsActivated, one a line, and
//       traces "host" into each
//   ZephRuntimeHost console <report> <title>
//       calls CreateConsole, prints "hello" on stdout and "!err" on stderr, and
//       writes the result, the new buffer's size and window, the first line of
//       the buffer and the console title, one a line
// Reports are UTF-16 text; the program's own exit code is 0 when the report
// was written.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "ZephPluginLogConsole.h"
#include "ZephPluginLogTrace.h"
#include "ZephPluginNLSString.h"

namespace {

bool WriteReport(const wchar_t* path, const std::wstring& text) {
  FILE* file = _wfopen(path, L"wb");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), sizeof(wchar_t), text.size(), file) == text.size();
  std::fclose(file);
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring mode = argv[1];
  const wchar_t* report = argv[2];
  if (mode == L"nls" && argc >= 6) {
    for (int i = 6; i < argc; ++i) ZephPluginNLSString::AddNLSRootFolder(argv[i]);
    const ZephPluginString text = ZephPluginNLSString::QueryNLS(argv[3], argv[4], argv[5]);
    return WriteReport(report, text.GetWideCharPtr()) ? 0 : 3;
  }
  if (mode == L"trace") {
    std::wstring text;
    for (int i = 3; i < argc; ++i) {
      text += ZephPluginLogTrace::IsActivated(argv[i]) ? L"1\n" : L"0\n";
      ZephPluginLogTrace::TraceEx(argv[i], "host");
    }
    return WriteReport(report, text) ? 0 : 3;
  }
  if (mode == L"console" && argc == 4) {
    const HRESULT hr = ZephPluginLogConsole::CreateConsole(argv[3]);
    std::printf("hello");
    std::fprintf(stderr, "!err");
    wchar_t line[512];
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    wchar_t first[16] = {};
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, first, 9, COORD{0, 0}, &read);
    wchar_t title[256] = {};
    GetConsoleTitleW(title, 256);
    std::swprintf(line, 512, L"%08lx\n%d %d\n%d %d\n%ls\n%ls\n", static_cast<unsigned long>(hr),
                  info.dwSize.X, info.dwSize.Y, info.srWindow.Right - info.srWindow.Left + 1,
                  info.srWindow.Bottom - info.srWindow.Top + 1, first, title);
    return WriteReport(report, line) ? 0 : 3;
  }
  return 2;
}
