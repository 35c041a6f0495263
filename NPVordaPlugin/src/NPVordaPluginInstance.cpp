#include "NPVordaPluginInstance.h"

#include "NPGeckoPluginHttpRequest.h"
#include "ZephPluginInstanceHttpRelay.h"
#include "ZephVordaPluginIds.h"

NPVordaPluginInstance::NPVordaPluginInstance(void* browserData) : ZephPluginInstanceGECKO(browserData) {}

// The core's threads call this instance's hooks: they stop while it is whole,
// after the requests they may wait for have ended.
NPVordaPluginInstance::~NPVordaPluginInstance() {
  NPGeckoPluginHttpRequest::CloseInstance(GetNPP());
  StopThreads();
}

HRESULT NPVordaPluginInstance::GetViewerCommandLine(ZephPluginString& commandLine, ZephPluginStringMap&) {
  return ZephPluginInstanceHttpRelay::ReadViewerCommandLine(commandLine);
}

void NPVordaPluginInstance::StartHook() {
  ZephPluginString document;
  if (GetArgument(L"DocumentFile", document)) {
    if (document.EqualsIgnoreCase(L"MAGNIFIER") || document.EqualsIgnoreCase(L"PARTVIEWER") ||
        document.EqualsIgnoreCase(L"DRAWINGVIEWER")) {
      SetPassive();
    }
    ZephPluginInstance::SetProperty(L"DocumentFile", document,
                                    document.IsEmpty() ? 0 : PropertyRelative | PropertyEndOfInitialSet);
  }
  if (document.IsEmpty()) {
    ZephPluginString page;
    if (IsFullPageDocument(zephvorda::kCLSID_ZephVordaPluginInstance, page) == S_OK) {
      ZephPluginInstance::SetProperty(L"DocumentFile", page, PropertyEndOfInitialSet);
    }
  }
}

HRESULT NPVordaPluginInstance::DoHasProperty(const ZephPluginString& name) {
  return name.Equals(L"DocumentFile") ? S_OK : E_NOTIMPL;
}

HRESULT NPVordaPluginInstance::DoGetProperty(const ZephPluginString& name, ZephPluginVariant* result) {
  if (!name.Equals(L"DocumentFile") || !result) return E_NOTIMPL;
  ZephPluginString value;
  const HRESULT hr = ZephPluginInstance::GetProperty(L"DocumentFile", value);
  if (SUCCEEDED(hr)) result->SetString(value);
  return hr;
}

HRESULT NPVordaPluginInstance::DoSetProperty(const ZephPluginString& name, const ZephPluginVariant& value) {
  if (!name.Equals(L"DocumentFile") || !value.IsString()) return E_NOTIMPL;
  return ZephPluginInstance::SetProperty(L"DocumentFile", value.GetString(),
                                         PropertyRelative | PropertyEndOfInitialSet);
}
