#include "NPVordaPluginInstance.h"

#include "NPGeckoPluginHttpRequest.h"
#include "ZephPluginInstanceHttpRelay.h"
#include "ZephPluginUrl.h"
#include "ZephVordaPluginIds.h"

NPVordaPluginInstance::NPVordaPluginInstance(void* browserData) : ZephPluginInstanceGECKO(browserData) {}

// The core's threads call this instance's hooks: they stop while it is whole,
// after the requests they may wait for have ended.
NPVordaPluginInstance::~NPVordaPluginInstance() {
  // The requests' ends reach a viewer that may no longer answer.
  EndViewerCalls();
  NPGeckoPluginHttpRequest::CloseInstance(GetNPP());
  StopThreads();
}

HRESULT NPVordaPluginInstance::GetViewerCommandLine(ZephPluginString& commandLine, ZephPluginStringMap&) {
  return ZephPluginInstanceHttpRelay::ReadViewerCommandLine(commandLine);
}

void NPVordaPluginInstance::StartHook() {
  m_started = true;
  ZephPluginString document;
  bool given = GetArgument(L"DocumentFile", document);
  bool offered = false;
  // Script set it after the element was made: it replaces the argument,
  // unless it does not resolve against the page (whose URL the browser may
  // not have given when it was set).
  if (m_hasScriptedDocument) {
    const ZephPluginString scripted = m_scriptedDocument;
    m_hasScriptedDocument = false;
    m_scriptedDocument.Empty();
    if (OfferDocument(scripted) != E_INVALIDARG) {
      document = scripted;
      given = false;
      offered = true;
    }
  }
  if (given) {
    OfferDocument(document);
    offered = true;
  }
  if (!offered || document.IsEmpty()) {
    ZephPluginString page;
    if (IsFullPageDocument(zephvorda::kCLSID_ZephVordaPluginInstance, page) == S_OK) {
      ZephPluginInstance::SetProperty(L"DocumentFile", page, PropertyEndOfInitialSet);
    }
  }
}

HRESULT NPVordaPluginInstance::OfferDocument(const ZephPluginString& document) {
  if (document.EqualsIgnoreCase(L"MAGNIFIER") || document.EqualsIgnoreCase(L"PARTVIEWER") ||
      document.EqualsIgnoreCase(L"DRAWINGVIEWER")) {
    SetPassive();
  }
  return ZephPluginInstance::SetProperty(L"DocumentFile", document,
                                         document.IsEmpty() ? 0 : PropertyRelative | PropertyEndOfInitialSet);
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
  if (!m_started) {
    // The value waits for the start hook, where the page's URL is set for
    // the core: queued now, it would be resolved without it. Whether it will
    // resolve is known now, from the page's URL that the browser already
    // gives: a value the start would refuse must not replace the argument.
    const ZephPluginString& document = value.GetString();
    if (!document.IsEmpty()) {
      ZephPluginString page;
      if (SUCCEEDED(GetPageUrl(page))) SetContainerUrl(page);
      const HRESULT checked = CheckProperty(document, PropertyRelative | PropertyEndOfInitialSet);
      if (FAILED(checked)) return checked;
    }
    m_scriptedDocument = value.GetString();
    m_hasScriptedDocument = true;
    return S_OK;
  }
  // The viewer's life ended with its window (RequestDestruction): no thread
  // would ever take the value.
  if (!GetWindowHandle()) return E_FAIL;
  return ZephPluginInstance::SetProperty(L"DocumentFile", value.GetString(),
                                         PropertyRelative | PropertyEndOfInitialSet);
}
