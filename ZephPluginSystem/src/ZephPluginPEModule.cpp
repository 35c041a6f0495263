/*
 * Finds loaded modules and the paths of their files. The lookups leave the reference counts alone,
 * so a handle given out here must not be passed to FreeLibrary. An empty library name stands for
 * the module that contains this code.
 */
#include "ZephPluginPEModule.h"

namespace {
constexpr DWORD kPathLimit = 260;

// The module that holds this function: the DLL, or the program that compiled
// the library in.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // Any address inside the module would do, and this function's own is at hand. On failure
  // `module` is null, which GetModulePath turns away.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}
}  // namespace

bool ZephPluginPEModule::GetCurrentModulePath(ZephPluginString& path) {
  return GetModulePath(ThisModule(), path);
}

HINSTANCE ZephPluginPEModule::GetLibraryModule(const ZephPluginString& name) {
  if (name.IsEmpty()) return ThisModule();
  return GetModuleHandleW(name.GetWideCharPtr());
}

bool ZephPluginPEModule::GetModulePath(HINSTANCE module, ZephPluginString& path) {
  if (!module) return false;
  wchar_t buffer[kPathLimit];
  const DWORD n = GetModuleFileNameW(module, buffer, kPathLimit);
  if (n == 0 || n >= kPathLimit) return false;  // n == the size: cut short
  path.Assign(buffer, static_cast<int>(n));
  return true;
}

HINSTANCE ZephPluginPEModule::GetProcessModule() { return GetModuleHandleW(nullptr); }

bool ZephPluginPEModule::GetProcessModulePath(ZephPluginString& path) {
  return GetModulePath(GetProcessModule(), path);
}
