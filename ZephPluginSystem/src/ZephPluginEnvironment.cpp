#include "ZephPluginEnvironment.h"

#include <windows.h>

#include <cwchar>
#include <new>

#include "ZephPluginUnique.h"

bool ZephPluginEnvironment::Get(const ZephPluginString& name, ZephPluginString& value) {
  if (name.IsEmpty()) return false;
  // The value may change between the size query and the read: retry until it fits.
  DWORD size = 256;
  for (int attempt = 0; attempt < 8; ++attempt) {
    wchar_t* buffer = new (std::nothrow) wchar_t[size];
    if (!buffer) return false;
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(name.GetWideCharPtr(), buffer, size);
    if (n == 0) {
      const DWORD error = GetLastError();
      delete[] buffer;
      if (error != ERROR_SUCCESS) return false;  // ERROR_ENVVAR_NOT_FOUND
      value.Empty();                             // set, with an empty value
      return true;
    }
    if (n < size) {
      value.Assign(buffer, static_cast<int>(n));
      delete[] buffer;
      return true;
    }
    delete[] buffer;
    size = n;  // includes the terminator
  }
  return false;
}

bool ZephPluginEnvironment::IsSet(const ZephPluginString& name) {
  ZephPluginString value;
  return Get(name, value);
}

void ZephPluginEnvironment::Set(const ZephPluginString& name, const ZephPluginString& value) {
  if (name.IsEmpty()) return;
  SetEnvironmentVariableW(name.GetWideCharPtr(), value.IsEmpty() ? nullptr : value.GetWideCharPtr());
}

void ZephPluginEnvironment::Unset(const ZephPluginString& name) {
  if (name.IsEmpty()) return;
  SetEnvironmentVariableW(name.GetWideCharPtr(), nullptr);
}

void ZephPluginEnvironment::GetFullEnvironment(ZephPluginStringMap& out) {
  ZephPluginUniqueEnvironment block(GetEnvironmentStringsW());
  if (!block.valid()) return;
  for (const wchar_t* entry = block.get(); *entry; entry += std::wcslen(entry) + 1) {
    const wchar_t* equals = std::wcschr(entry, L'=');
    if (!equals) {
      out.Put(ZephPluginString(entry), ZephPluginString());
      continue;
    }
    out.Put(ZephPluginString(entry, static_cast<int>(equals - entry)), ZephPluginString(equals + 1));
  }
}
