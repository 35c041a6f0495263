// NPVordaPluginInstance: the Vorda viewer plug-in element of a page. Page
// script sees its DocumentFile property; the viewer's command line comes from
// the viewer's COM registration, as in the ActiveX control.
#pragma once

#include "ZephPluginInstanceGECKO.h"

class NPVordaPluginInstance final : public ZephPluginInstanceGECKO {
 public:
  explicit NPVordaPluginInstance(void* browserData);
  ~NPVordaPluginInstance() override;

  HRESULT GetViewerCommandLine(ZephPluginString& commandLine, ZephPluginStringMap& environment) override;
  // The element's DocumentFile (the one script set before the window came,
  // unless the core refuses it now, else the argument), or the page itself
  // when it is a full-page document.
  void StartHook() override;

 protected:
  HRESULT DoHasProperty(const ZephPluginString& name) override;
  HRESULT DoGetProperty(const ZephPluginString& name, ZephPluginVariant* result) override;
  // DocumentFile set by script. Before the first window the value is kept for
  // the start hook, checked at once as the core would check it against the
  // page's URL: a value that would not resolve (E_INVALIDARG) leaves the
  // element's own argument in place. Once the window has gone, E_FAIL: no
  // viewer would ever get it.
  HRESULT DoSetProperty(const ZephPluginString& name, const ZephPluginVariant& value) override;

 private:
  // Set once the start hook ran: DocumentFile goes to the core from then on.
  bool m_started = false;
  // Hands a DocumentFile to the core as the start does; E_INVALIDARG when the
  // core refuses it.
  HRESULT OfferDocument(const ZephPluginString& document);
  // The DocumentFile that script set before the start hook.
  bool m_hasScriptedDocument = false;
  ZephPluginString m_scriptedDocument;
};
