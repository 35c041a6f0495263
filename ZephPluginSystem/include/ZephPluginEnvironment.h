// ZephPluginEnvironment: the process environment, read and written through the
// system (not the C runtime's copy), so child processes and every module of the
// process see the same values.
#pragma once

#include "ZephPluginString.h"
#include "ZephPluginStringMap.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginEnvironment {
 public:
  ZephPluginEnvironment() = delete;

  // False (and `value` untouched) for an empty name or a variable that does
  // not exist; a variable that exists with an empty value gives true.
  static bool Get(const ZephPluginString& name, ZephPluginString& value);
  static bool IsSet(const ZephPluginString& name);
  // Nothing for an empty name; an empty value removes the variable.
  static void Set(const ZephPluginString& name, const ZephPluginString& value);
  // Nothing for an empty name.
  static void Unset(const ZephPluginString& name);
  // Puts every entry into `out`, split at its first "=": entries that begin
  // with "=" (per-drive current folders) get an empty name, so only the last of
  // them remains.
  static void GetFullEnvironment(ZephPluginStringMap& out);
};
