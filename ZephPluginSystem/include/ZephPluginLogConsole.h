// ZephPluginLogConsole: gives the process a console for its standard output
// and error, for diagnostics of a program that has none.
#pragma once

#include <windows.h>

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginLogConsole {
 public:
  ZephPluginLogConsole() = delete;

  // Allocates a console when the process has none (titled `title` when
  // given), makes a new 140-column, 5000-line screen buffer the active one and
  // the process's standard output and error, and points the C runtime's
  // stdout and stderr at it, unbuffered. E_FAIL when the buffer cannot be
  // created or activated.
  static HRESULT CreateConsole(const wchar_t* title);
};
