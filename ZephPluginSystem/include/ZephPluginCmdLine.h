// ZephPluginCmdLine: splits a command line into arguments by the system's
// rules (quotes, backslashes).
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginStringList.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginCmdLine {
 public:
  ZephPluginCmdLine() = delete;

  // Appends each argument to `out`. E_FAIL (nothing appended) for an empty
  // line or when the system yields no argument.
  static HRESULT Split(const ZephPluginString& line, ZephPluginStringList& out);
};
