#include "QORLibrary.h"

#include <dlfcn.h>

#include <string>

namespace {

bool ValidName(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

HRESULT QORLibrary::Load(const char* name, void*& handle, QORString* error) {
  if (!ValidName(name)) {
    if (error) *error = QORString("invalid library name");
    return E_INVALIDARG;
  }
  const std::string file = std::string("lib") + name + ".so";
  // The handle is deliberately never closed (see the header).
  void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    if (error) {
      const char* reason = ::dlerror();
      *error = QORString(reason ? reason : ("cannot load " + file).c_str());
    }
    return E_FAIL;
  }
  handle = h;
  return S_OK;
}

void* QORLibrary::GetFunction(void* handle, const char* symbol) {
  if (!handle || !symbol || !*symbol) return nullptr;
  return ::dlsym(handle, symbol);
}
