// ZephPluginInfraGDIInitializer: keeps GDI+ started for its lifetime.
#pragma once

#include "ZephPluginInfraGDIPlus.h"

// Holds one GDI+ session as an object; Gdiplus objects that rely on it must be destroyed first.
class ZephPluginInfraGDIInitializer {
 public:
  ZephPluginInfraGDIInitializer();
  virtual ~ZephPluginInfraGDIInitializer();
  // A copy would give one startup's token two owners.
  ZephPluginInfraGDIInitializer(const ZephPluginInfraGDIInitializer&) = delete;
  ZephPluginInfraGDIInitializer& operator=(const ZephPluginInfraGDIInitializer&) = delete;

 private:
  Gdiplus::GdiplusStartupInput m_input;
  ULONG_PTR m_token;
};
