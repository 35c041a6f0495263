/*
 * Attaches named pointers to windows through the system's window properties. Only the pointer is
 * stored, so whoever set it still looks after what it points to.
 */
#include "ZephPluginProperties.h"

void* ZephPluginProperties::Get(HWND window, const ZephPluginString& name) {
  if (!window) return nullptr;
  return GetPropW(window, name.GetWideCharPtr());
}

void ZephPluginProperties::Set(HWND window, const ZephPluginString& name, void* value) {
  if (!window) return;
  SetPropW(window, name.GetWideCharPtr(), value);
}

void* ZephPluginProperties::Remove(HWND window, const ZephPluginString& name) {
  if (!window) return nullptr;
  return RemovePropW(window, name.GetWideCharPtr());
}
