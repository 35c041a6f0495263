// ZephPluginProperties: window properties named by a string.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginProperties {
 public:
  // Null for a null window or an absent property.
  static void* Get(HWND window, const ZephPluginString& name);
  // Nothing for a null window.
  static void Set(HWND window, const ZephPluginString& name, void* value);
  // The removed value; null for a null window or an absent property.
  static void* Remove(HWND window, const ZephPluginString& name);
};
