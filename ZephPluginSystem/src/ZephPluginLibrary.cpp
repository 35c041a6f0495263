#include "ZephPluginLibrary.h"

HINSTANCE ZephPluginLibrary::Load(const ZephPluginString& path) {
  if (path.IsEmpty()) return nullptr;
  return LoadLibraryW(path.GetWideCharPtr());
}

FARPROC ZephPluginLibrary::GetEntryPoint(HINSTANCE module, const ZephPluginString& name) {
  // The system would look a null module up in the program itself.
  if (!module || name.IsEmpty()) return nullptr;
  return GetProcAddress(module, name.GetCharPtr());
}

void ZephPluginLibrary::Unload(HINSTANCE module) {
  if (module) FreeLibrary(module);
}
