// Second process of the pop-up tests: shows a pop-up from wherever the test
// copied this program and ZephPluginGDI.dll, and writes the window's width
// and height to the file named on its command line, so that the test sees
// which installation images the pop-up found. Exit code 0 on success.
#include <windows.h>

#include <cstdio>

#include "ZephPluginGDIInitializer.h"
#include "ZephPluginGDIPopup.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  ZephPluginGDIInitializer gdiplus;
  ZephPluginGDIPopup popup;
  HWND window = popup.Display(L"Title", L"Message", L"");
  if (!window) return 3;
  RECT rect{};
  GetWindowRect(window, &rect);
  FILE* out = _wfopen(argv[1], L"w");
  if (!out) return 4;
  std::fprintf(out, "%ld %ld\n", rect.right - rect.left, rect.bottom - rect.top);
  std::fclose(out);
  return 0;
}
