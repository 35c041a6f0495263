// ZephPluginRegistry: the registry calls of the plug-in family, with
// HRESULT-style results.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginRegistry {
 public:
  ZephPluginRegistry() = delete;

  // S_OK with the opened key in `out` (the caller closes it with CloseKey);
  // E_FAIL and `out` untouched otherwise.
  static HRESULT OpenSubKey(HKEY root, const ZephPluginString& path, unsigned long access, HKEY& out);
  // Nothing for null.
  static void CloseKey(HKEY key);
  // Deletes the key `path` under `root` with all its subkeys and values.
  // E_FAIL for an empty path (which would name `root` itself), a null root or
  // a key that cannot be deleted.
  static HRESULT DeleteSubKey(HKEY root, const ZephPluginString& path);
  // A non-empty REG_SZ or REG_EXPAND_SZ value (also when stored without its
  // terminator); with `expand`, a REG_EXPAND_SZ value has its environment
  // references expanded within 260 characters. E_FAIL and `out` untouched for
  // any other type, an empty value, a missing value or an expansion that does
  // not fit.
  static HRESULT GetValue(HKEY key, const ZephPluginString& name, ZephPluginString& out, bool expand);
};
