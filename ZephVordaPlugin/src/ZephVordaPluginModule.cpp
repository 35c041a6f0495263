// The library's exports: the class factory of the control, unloading, and the
// registration of the control, its application id and its content type.
#include <objbase.h>
#include <windows.h>

#include <new>

#include "ZephPluginRegistry.h"
#include "ZephPluginString.h"
#include "ZephVordaPluginIds.h"
#include "ZephVordaPluginInstance.h"

#define ZEPHVORDAPLUGIN_API extern "C" __declspec(dllexport)

namespace {

HINSTANCE g_module = nullptr;

// Created once and kept for the library's lifetime; it counts as a lock only
// through LockServer.
class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
      // The browser may aggregate the control.
      return ZephVordaPluginInstance::Create(outer, iid, out);
    } catch (...) {
      return E_UNEXPECTED;
    }
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    ZephVordaPluginInstance::LockModule(lock != FALSE);
    return S_OK;
  }
};

ClassFactory g_factory;

// One key of a registry script: its path under the classes root, its default
// value (null: none), one named value (null: none) and whether unregistering
// removes it (with everything under it).
struct ScriptKey {
  const wchar_t* path;
  const wchar_t* defaultValue;
  const wchar_t* valueName;
  const wchar_t* value;
  bool remove;
};

// The application id's script.
constexpr ScriptKey kAppIdScript[] = {
    {L"AppID", nullptr, nullptr, nullptr, false},
    {L"AppID\\%APPID%", L"Halvorn Veridane", nullptr, nullptr, true},
    {L"AppID\\ZephVordaPlugin.dll", L"Halvorn Veridane Vorda Plugin", L"AppID", L"%APPID%", true},
};

// The control's script.
constexpr ScriptKey kControlScript[] = {
    {L"HalvornVeridane.VordaPlugin.1", L"Halvorn Veridane Vorda Plugin", nullptr, nullptr, true},
    {L"HalvornVeridane.VordaPlugin.1\\CLSID", L"%CLSID%", nullptr, nullptr, false},
    {L"HalvornVeridane.VordaPlugin.1\\Insertable", nullptr, nullptr, nullptr, false},
    {L"HalvornVeridane.VordaPlugin", L"Halvorn Veridane Vorda Plugin", nullptr, nullptr, true},
    {L"HalvornVeridane.VordaPlugin\\CLSID", L"%CLSID%", nullptr, nullptr, false},
    {L"HalvornVeridane.VordaPlugin\\CurVer", L"HalvornVeridane.VordaPlugin.1", nullptr, nullptr, false},
    {L"VordaPlugin", nullptr, nullptr, nullptr, true},
    {L"VordaPlugin\\CLSID", L"%CLSID%", nullptr, nullptr, false},
    {L"CLSID", nullptr, nullptr, nullptr, false},
    {L"CLSID\\%CLSID%", L"Halvorn Veridane Vorda Plugin", L"AppID", L"%APPID%", true},
    {L"CLSID\\%CLSID%\\ProgID", L"HalvornVeridane.VordaPlugin.1", nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\VersionIndependentProgID", L"HalvornVeridane.VordaPlugin", nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\Programmable", nullptr, nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\InprocServer32", L"%MODULE%", L"ThreadingModel", L"Apartment", false},
    {L"CLSID\\%CLSID%\\Control", nullptr, nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\Insertable", nullptr, nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\ToolboxBitmap32", L"%MODULE%, 102", nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\MiscStatus", L"0", nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\MiscStatus\\1", L"%OLEMISC%", nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\TypeLib", L"%LIBID%", nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\Version", L"1.0", nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\EnableFullPage", nullptr, nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\EnableFullPage\\.vorda", nullptr, nullptr, nullptr, false},
    {L"CLSID\\%CLSID%\\EnableFullPage\\.rpx", nullptr, nullptr, nullptr, false},
    {L"MIME", nullptr, nullptr, nullptr, false},
    {L"MIME\\Database", nullptr, nullptr, nullptr, false},
    {L"MIME\\Database\\Content Type", nullptr, nullptr, nullptr, false},
    {L"MIME\\Database\\Content Type\\application/x-vordaplugin", nullptr, L"CLSID", L"%CLSID%", true},
};

ZephPluginString GuidText(const GUID& id) {
  wchar_t text[64] = {};
  StringFromGUID2(id, text, 64);
  return text;
}

ZephPluginString Expand(const wchar_t* text) {
  ZephPluginString expanded = text;
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(g_module, module, MAX_PATH);
  wchar_t misc[16];
  swprintf(misc, 16, L"%lu", static_cast<unsigned long>(ZephVordaPluginInstance::kMiscStatus));
  expanded.ReplaceAll(L"%CLSID%", GuidText(zephvorda::kCLSID_ZephVordaPluginInstance));
  expanded.ReplaceAll(L"%APPID%", GuidText(zephvorda::kAPPID_ZephVordaPlugin));
  expanded.ReplaceAll(L"%LIBID%", GuidText(zephvorda::kLIBID_ZephVordaPluginLib));
  expanded.ReplaceAll(L"%MODULE%", module);
  expanded.ReplaceAll(L"%OLEMISC%", misc);
  return expanded;
}

HRESULT SetString(HKEY key, const wchar_t* name, const ZephPluginString& value) {
  const LSTATUS status =
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetWideCharPtr()),
                     static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t)));
  return HRESULT_FROM_WIN32(status);
}

// Writes the keys in order; a removable key is first removed whole, so no
// stale entry of an older registration stays under it.
HRESULT RunScript(const ScriptKey* keys, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ZephPluginString path = Expand(keys[i].path);
    if (keys[i].remove) ZephPluginRegistry::DeleteSubKey(HKEY_CLASSES_ROOT, path);
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.GetWideCharPtr(), 0, nullptr, 0, KEY_WRITE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    HRESULT hr = S_OK;
    if (keys[i].defaultValue) hr = SetString(key, nullptr, Expand(keys[i].defaultValue));
    if (SUCCEEDED(hr) && keys[i].valueName) hr = SetString(key, keys[i].valueName, Expand(keys[i].value));
    RegCloseKey(key);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Removes the script's removable keys; keys that are already gone are fine.
void RemoveScript(const ScriptKey* keys, size_t count) {
  for (size_t i = count; i-- > 0;) {
    if (keys[i].remove) ZephPluginRegistry::DeleteSubKey(HKEY_CLASSES_ROOT, Expand(keys[i].path));
  }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    ZephVordaPluginInstance::UnregisterWindowClass();
  }
  return TRUE;
}

ZEPHVORDAPLUGIN_API HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return ZephVordaPluginInstance::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

ZEPHVORDAPLUGIN_API HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(classId, zephvorda::kCLSID_ZephVordaPluginInstance)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

ZEPHVORDAPLUGIN_API HRESULT STDAPICALLTYPE DllRegisterServer() {
  try {
    const LCID previous = GetThreadLocale();
    SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
    HRESULT hr = RunScript(kAppIdScript, sizeof(kAppIdScript) / sizeof(kAppIdScript[0]));
    if (SUCCEEDED(hr)) hr = RunScript(kControlScript, sizeof(kControlScript) / sizeof(kControlScript[0]));
    SetThreadLocale(previous);
    return hr;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

ZEPHVORDAPLUGIN_API HRESULT STDAPICALLTYPE DllUnregisterServer() {
  try {
    RemoveScript(kControlScript, sizeof(kControlScript) / sizeof(kControlScript[0]));
    RemoveScript(kAppIdScript, sizeof(kAppIdScript) / sizeof(kAppIdScript[0]));
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
