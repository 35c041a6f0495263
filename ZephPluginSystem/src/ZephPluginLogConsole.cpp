#include "ZephPluginLogConsole.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {
constexpr SHORT kColumns = 140;
constexpr SHORT kLines = 5000;
constexpr SHORT kWindowLines = 57;
}  // namespace

HRESULT ZephPluginLogConsole::CreateConsole(const wchar_t* title) {
  // AllocConsole fails harmlessly when the process already has a console;
  // an empty console title cannot tell the two cases apart, since reading it
  // fails in a process without console.
  if (AllocConsole() && title) SetConsoleTitleW(title);

  HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer == INVALID_HANDLE_VALUE || !buffer) return E_FAIL;
  SetConsoleScreenBufferSize(buffer, COORD{kColumns, kLines});
  // Inclusive corners: 140 columns by 57 lines.
  const SMALL_RECT window{0, 0, kColumns - 1, kWindowLines - 1};
  SetConsoleWindowInfo(buffer, /*bAbsolute=*/TRUE, &window);
  if (!SetConsoleActiveScreenBuffer(buffer)) {
    CloseHandle(buffer);
    return E_FAIL;
  }
  SetStdHandle(STD_OUTPUT_HANDLE, buffer);
  SetStdHandle(STD_ERROR_HANDLE, buffer);

  // A C runtime text stream on the buffer. The runtime's stdout and stderr
  // take it over as a whole: a process started without standard handles has
  // no descriptor behind them to redirect. The stream lives as long as the
  // process.
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(buffer), _O_TEXT);
  FILE* stream = descriptor >= 0 ? _fdopen(descriptor, "w") : nullptr;
  if (stream) {
    *stdout = *stream;
    *stderr = *stream;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
  }
  return S_OK;
}
