// Loads shared libraries by name ("lib" + name + ".so", found on the library
// path) and finds their exports.
//
// A loaded library is never unloaded: factories, extensions and objects of its
// classes may live for the whole process, and their code must outlive them.
#pragma once

#include "QORString.h"
#include "QORTypes.h"

class QOR_SYSTEM_API QORLibrary {
 public:
  // On success handle is the library's handle (loading it again gives the same
  // one). E_INVALIDARG for a name that is empty or holds anything but letters,
  // digits, '_', '-' and '.' (a name never designates a path); E_FAIL when
  // the library does not load. error (when given) receives the reason.
  static HRESULT Load(const char* name, void*& handle, QORString* error = nullptr);
  // The address of an export of a loaded library, or null.
  static void* GetFunction(void* handle, const char* symbol);

 private:
  QORLibrary() = delete;
};
