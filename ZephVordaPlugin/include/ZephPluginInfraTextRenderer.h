// ZephPluginInfraTextRenderer: measures and draws one line of text in opaque
// black.
#pragma once

#include "ZephPluginInfraGDIPlus.h"
#include "ZephPluginString.h"

class ZephPluginInfraDrawing;

class ZephPluginInfraTextRenderer {
 public:
  // An empty family takes the system's status-bar font; `size` in pixels.
  // Without such a font the renderer measures 0 by 0 and draws nothing.
  ZephPluginInfraTextRenderer(const ZephPluginString& family, int size, bool bold);
  virtual ~ZephPluginInfraTextRenderer();
  ZephPluginInfraTextRenderer(const ZephPluginInfraTextRenderer&) = delete;
  ZephPluginInfraTextRenderer& operator=(const ZephPluginInfraTextRenderer&) = delete;

  // Whole pixels; an empty text measures as ".".
  void Measure(const ZephPluginString& text, int& width, int& height);
  void Render(const ZephPluginString& text, ZephPluginInfraDrawing& surface, int x, int y);

 private:
  Gdiplus::Font* m_font;
};
