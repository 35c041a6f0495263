// ZephPluginLibrary: loads a library and finds its entries by name.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginLibrary {
 public:
  ZephPluginLibrary() = delete;

  // The system loader's handle (one reference, dropped by Unload); null on
  // failure or for an empty path.
  static HINSTANCE Load(const ZephPluginString& path);
  // The entry of that (ANSI) name; null when absent or for a null module.
  static FARPROC GetEntryPoint(HINSTANCE module, const ZephPluginString& name);
  // Nothing for null.
  static void Unload(HINSTANCE module);
};
