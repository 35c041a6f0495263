// ZephPluginPEModule: module handles and their paths. Paths are read into 260
// characters; a longer path fails.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginPEModule {
 public:
  ZephPluginPEModule() = delete;

  // Full path of the module that holds this library's code (the program
  // itself when the library is compiled in). False and `path` unchanged on
  // failure.
  static bool GetCurrentModulePath(ZephPluginString& path);
  // The loaded module of that name, or this library's module for an empty
  // name; no reference is added. Null when not loaded.
  static HINSTANCE GetLibraryModule(const ZephPluginString& name);
  // False and `path` unchanged for a null module or a path of 260 characters
  // or more.
  static bool GetModulePath(HINSTANCE module, ZephPluginString& path);
  static HINSTANCE GetProcessModule();
  static bool GetProcessModulePath(ZephPluginString& path);
};
