// ZephPluginGUID: new GUIDs and their braced lower-case text form, the names
// of the plug-in family's automation objects and temporary files.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginGUID {
 public:
  ZephPluginGUID() = delete;

  // A new GUID; all zero when the system cannot make one.
  static GUID Generate();
  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower-case hexadecimal.
  static void ToString(const GUID& guid, ZephPluginString& out);
  // Exactly 38 characters in the braced form, hexadecimal digits of either
  // case. E_FAIL and `out` unchanged otherwise.
  static HRESULT FromString(const ZephPluginString& text, GUID& out);
};
