/*
 * Opens, closes and deletes registry keys and reads text values, reporting every failure as
 * E_FAIL. Outputs are written only on success, and a key from OpenSubKey is closed with CloseKey.
 */
#include "ZephPluginRegistry.h"

#include <new>

namespace {
constexpr DWORD kExpandLimit = 260;
}

HRESULT ZephPluginRegistry::OpenSubKey(HKEY root, const ZephPluginString& path, unsigned long access,
                                       HKEY& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.GetWideCharPtr(), 0, access, &key) != ERROR_SUCCESS) return E_FAIL;
  out = key;
  return S_OK;
}

void ZephPluginRegistry::CloseKey(HKEY key) {
  if (key) RegCloseKey(key);
}

HRESULT ZephPluginRegistry::DeleteSubKey(HKEY root, const ZephPluginString& path) {
  // An empty path would make the system empty `root` itself.
  if (!root || path.IsEmpty()) return E_FAIL;
  return RegDeleteTreeW(root, path.GetWideCharPtr()) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT ZephPluginRegistry::GetValue(HKEY key, const ZephPluginString& name, ZephPluginString& out,
                                     bool expand) {
  if (!key) return E_FAIL;
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name.GetWideCharPtr(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) {
    return E_FAIL;
  }
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || bytes == 0) return E_FAIL;
  // Zeroed and one character longer than stored (rounded up), so a value
  // stored without its terminator still ends.
  const DWORD units = bytes / sizeof(wchar_t) + 2;
  wchar_t* buffer = new (std::nothrow) wchar_t[units]();
  if (!buffer) return E_FAIL;
  // The second read is limited to the size found by the first. If the value has grown in between,
  // the call fails instead of overrunning the buffer; the type is tested again because it may have
  // changed too.
  DWORD read = bytes;
  const LONG rc =
      RegQueryValueExW(key, name.GetWideCharPtr(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &read);
  HRESULT hr = E_FAIL;
  if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && buffer[0] != L'\0') {
    if (expand && type == REG_EXPAND_SZ) {
      wchar_t expanded[kExpandLimit];
      const DWORD needed = ExpandEnvironmentStringsW(buffer, expanded, kExpandLimit);
      // `needed` counts the NUL, so 260 still fits, while 261 fails rather than giving a cut text.
      if (needed != 0 && needed <= kExpandLimit) {
        out.Assign(expanded, -1);
        hr = S_OK;
      }
    } else {
      out.Assign(buffer, -1);
      hr = S_OK;
    }
  }
  delete[] buffer;
  return hr;
}
