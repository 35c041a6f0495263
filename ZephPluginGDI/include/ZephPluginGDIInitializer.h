// ZephPluginGDIInitializer: starts GDI+ for as long as it lives. The owner
// keeps one alive while any GDI+ object of the library is in use.
#pragma once

#include "ZephPluginGDIExport.h"
#include "ZephPluginGDIPlus.h"

class ZEPHPLUGINGDI_API ZephPluginGDIInitializer {
 public:
  // Starts GDI+ (version 1, no debug callback, background thread and external
  // codecs not suppressed). A failed start is not reported: later GDI+ calls
  // then fail with their own status.
  ZephPluginGDIInitializer();
  // Shuts GDI+ down with the token of the start.
  virtual ~ZephPluginGDIInitializer();

  ZephPluginGDIInitializer(const ZephPluginGDIInitializer&) = delete;
  ZephPluginGDIInitializer& operator=(const ZephPluginGDIInitializer&) = delete;

 private:
  Gdiplus::GdiplusStartupInput m_input;
  ULONG_PTR m_token;
};
