// NPGeckoPluginScriptableObjectInstance: the page's view of the plug-in
// element. Its properties and methods are the instance's (DocumentFile,
// HV_PLUGIN_ID, HV_PLUGIN_WINDOW, RequestDestruction).
#pragma once

#include "NPGeckoPluginScriptableObject.h"

class NPGeckoPluginInstance;

class NPGeckoPluginScriptableObjectInstance final : public NPGeckoPluginScriptableObject {
 public:
  NPGeckoPluginScriptableObjectInstance();

  const char* GetClassName() const override { return "NPGeckoPluginScriptableObjectInstance"; }
  // Links (or, with null, unlinks) the owning instance.
  void SetPluginInstance(NPGeckoPluginInstance* instance);

  bool HasMethod(const ZephPluginString& name) override;
  bool Invoke(const ZephPluginString& name, const NPVariant* args, uint32_t count,
              NPVariant* result) override;
  bool HasProperty(const ZephPluginString& name) override;
  bool GetProperty(const ZephPluginString& name, NPVariant* result) override;
  bool SetProperty(const ZephPluginString& name, const NPVariant* value) override;

 private:
  NPGeckoPluginInstance* m_instance;
};
