// ZephPluginOSServices: operating-system, bitness and administrator checks.
// After computing its answer each check reads its override variable
// ("VEXT_IsOSSupported", "VEXT_IsRunning32on64", "VEXT_IsRunningOnVistaOrAbove",
// "VEXT_IsUserAdmin"): "YES" makes it 1, "NO" makes it 0 (either case); any
// other value keeps the computed answer.
#pragma once

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginOSServices {
 public:
  ZephPluginOSServices() = delete;

  // 1 when an entry of `list` ("W64.6.1.0 S64.10.0.0 ...": product letter W or
  // S, bitness, major, minor, minimum service pack) names the running system;
  // 0 for a null list, a malformed entry, a failed version query or a system
  // of another platform family.
  static int IsOSSupported(const char* list);
  // 1 when the process runs under the 32-bit emulation of a 64-bit system.
  static int IsRunning32on64();
  // 1 when the system's major version is above 5.
  static int IsRunningOnVistaOrAbove();
  // 1 when the thread's token (or the process's) lists the built-in
  // Administrators group, whatever the group's attributes.
  static int IsUserAdmin();
};
