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
  // The element's DocumentFile argument, or the page itself when it is a
  // full-page document.
  void StartHook() override;

 protected:
  HRESULT DoHasProperty(const ZephPluginString& name) override;
  HRESULT DoGetProperty(const ZephPluginString& name, ZephPluginVariant* result) override;
  HRESULT DoSetProperty(const ZephPluginString& name, const ZephPluginVariant& value) override;
};
