// The registration tool: a program without window or output whose only answer
// is its exit code.
#include <windows.h>

#include "RegisterLibraryQ2Run.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RegisterLibraryQ2Run(GetCommandLineW()); }
