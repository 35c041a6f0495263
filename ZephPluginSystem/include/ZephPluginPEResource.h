// ZephPluginPEResource: raw resource data of a loaded module.
#pragma once

#include <windows.h>

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginPEResource {
 public:
  ZephPluginPEResource() = delete;

  // The resource's data inside the module (not copied; valid while the module
  // stays loaded) and its size. Null, and `size` untouched, when an argument
  // is null or the resource is missing or empty.
  static void* Extract(HINSTANCE module, const wchar_t* type, const wchar_t* name, unsigned long& size);
};
