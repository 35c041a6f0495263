/*
 * Reads and sets environment variables, refusing null or empty names and, when setting, names that
 * contain an equals sign.
 */
#include "QOREnvironment.h"

#include <cstdlib>
#include <cstring>

extern "C" const char* QORGetEnv(const char* name) {
  if (!name || !*name) return nullptr;
  return std::getenv(name);
}

extern "C" HRESULT QORSetEnv(const char* name, const char* value) {
  if (!name || !*name || std::strchr(name, '=') || !value) return E_INVALIDARG;
  return ::setenv(name, value, 1) == 0 ? S_OK : E_FAIL;
}
