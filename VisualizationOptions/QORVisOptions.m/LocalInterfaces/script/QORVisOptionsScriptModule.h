// The native script module "QORVisOptions" of the styled preference panels:
// the engine calls QORVisOptions_get after loading the library and runs the
// descriptor's initialisation, which registers the module's 27 functions.
#pragma once

#include "ESWorld.h"
#include "QORVisOptionsExport.h"

extern "C" {
// Version 1, the initialisation function, the module name (13 characters,
// not zero-terminated).
QOR_VISOPTIONS_API extern const ES::NativeModuleDescriptor QORVisOptions_module;
// The descriptor's address.
QOR_VISOPTIONS_API const ES::NativeModuleDescriptor* QORVisOptions_get();
}
