/*
 * Finds a resource in a loaded module and returns a pointer to its bytes. They belong to the
 * module: never free them, nor use them after it is unloaded.
 */
#include "ZephPluginPEResource.h"

void* ZephPluginPEResource::Extract(HINSTANCE module, const wchar_t* type, const wchar_t* name,
                                    unsigned long& size) {
  if (!module || !type || !name) return nullptr;
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return nullptr;
  const DWORD bytes = SizeofResource(module, resource);
  if (bytes == 0) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return nullptr;
  size = bytes;
  return data;
}
