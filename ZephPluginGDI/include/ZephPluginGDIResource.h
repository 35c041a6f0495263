// ZephPluginGDIResource: module resources and modules for the bitmap
// factories.
#pragma once

#include <windows.h>

#include "ZephPluginGDIExport.h"
#include "ZephPluginString.h"

class ZEPHPLUGINGDI_API ZephPluginGDIResource {
 public:
  ZephPluginGDIResource() = delete;

  // The locked data of the resource, which lives as long as the module; sets
  // `size` to its size in bytes. The type name "icon" (any case) means the
  // group-icon type; integer types pass unchanged. Null, with `size`
  // untouched, when an argument is null or the resource is missing, empty or
  // cannot be loaded.
  static const unsigned char* GetData(HINSTANCE module, const wchar_t* type, const wchar_t* name,
                                      unsigned long& size);

  // "MAIN": the process's main module; "DLL": this library (reference count
  // unchanged); anything else is a path loaded as a data file, whose handle
  // the caller may free with FreeLibrary. Null on failure or for an empty name.
  static HINSTANCE GetModule(const ZephPluginString& name);
};
