/*
 * Finds resource bytes inside a loaded module, and finds or loads the module to look in. Popup
 * code uses the module lookup to locate its own library and the system icons.
 */
#include "ZephPluginGDIResource.h"

#include <cwchar>

namespace {

// An address inside this library, to find its own module by.
const int g_moduleAnchor = 0;

}  // namespace

const unsigned char* ZephPluginGDIResource::GetData(HINSTANCE module, const wchar_t* type,
                                                    const wchar_t* name, unsigned long& size) {
  if (!module || !type || !name) return nullptr;
  // A type given as an integer id is not a string, so it must be ruled out before the comparison
  // reads it.
  if (!IS_INTRESOURCE(type) && _wcsicmp(type, L"icon") == 0) type = RT_GROUP_ICON;
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return nullptr;
  const DWORD bytes = SizeofResource(module, resource);
  if (bytes == 0) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  if (!loaded) return nullptr;
  const void* data = LockResource(loaded);
  if (!data) return nullptr;
  // Set only on success. The bytes belong to the module and stay valid while it is loaded.
  size = bytes;
  return static_cast<const unsigned char*>(data);
}

HINSTANCE ZephPluginGDIResource::GetModule(const ZephPluginString& name) {
  if (name.IsEmpty()) return nullptr;
  if (name.Equals(ZephPluginString(L"MAIN"))) return GetModuleHandleW(nullptr);
  if (name.Equals(ZephPluginString(L"DLL"))) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&g_moduleAnchor), &self)) {
      return nullptr;
    }
    return self;
  }
  // Unlike the two special names, this takes a reference that the caller must release with
  // FreeLibrary.
  return LoadLibraryExW(name.GetWideCharPtr(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}
