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
  // The text wrapped at `width` pixels, in whole lines no more than `height`
  // high: its size and how many of its units show. 0, 0 and 0 without a font
  // or when measuring fails.
  void MeasureWrapped(const ZephPluginString& text, int width, int height, int& measuredWidth,
                      int& measuredHeight, int& fitted);
  // Draws the text wrapped as MeasureWrapped lays it out, in the box at (x, y).
  void RenderWrapped(const ZephPluginString& text, ZephPluginInfraDrawing& surface, int x, int y, int width,
                     int height);
  // The height of one line in whole pixels (at least 1).
  int LineHeight();

 private:
  Gdiplus::Font* m_font;
};
