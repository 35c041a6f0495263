// ZephPluginGDITextRenderer: measures and draws one unwrapped line of text in
// one font and colour.
#pragma once

#include "ZephPluginGDIExport.h"
#include "ZephPluginGDIPlus.h"
#include "ZephPluginString.h"

class ZEPHPLUGINGDI_API ZephPluginGDITextRenderer {
 public:
  // A font of `family` (null: the system's status-bar font) with an em size of
  // `size` pixels. Without such a font the renderer measures (0, 0) and draws
  // nothing.
  ZephPluginGDITextRenderer(const wchar_t* family = nullptr, int size = 18,
                            Gdiplus::FontStyle style = Gdiplus::FontStyleRegular,
                            const Gdiplus::Color& color = Gdiplus::Color(0xFF000000));
  virtual ~ZephPluginGDITextRenderer();

  ZephPluginGDITextRenderer(const ZephPluginGDITextRenderer&) = delete;
  ZephPluginGDITextRenderer& operator=(const ZephPluginGDITextRenderer&) = delete;

  // The bounding box of the text on the display, truncated to whole pixels; an
  // empty text is measured as ".". (0, 0) without a font or when measuring
  // fails.
  Gdiplus::Size GetSize(const ZephPluginString& text);
  // Draws the text at (x, y) in the renderer's colour; nothing without a
  // graphics or a font. A failure becomes the graphics' last status.
  void Render(const ZephPluginString& text, Gdiplus::Graphics* graphics, int x, int y);
  // The text wrapped at `width` pixels, in whole lines no more than `height`
  // high: its size, and in `fitted` how many of its units show. (0, 0) and 0
  // without a font or when measuring fails.
  Gdiplus::Size GetWrappedSize(const ZephPluginString& text, int width, int height, int& fitted);
  // Draws the text wrapped as GetWrappedSize lays it out, in the box at (x, y).
  void RenderWrapped(const ZephPluginString& text, Gdiplus::Graphics* graphics, int x, int y, int width,
                     int height);

 private:
  Gdiplus::Font* m_font;
  Gdiplus::ARGB m_color;
};
