// ZephPluginInfraDrawing: a GDI+ drawing surface, either an off-screen ARGB
// bitmap or a window being painted (BeginPaint to EndPaint over the object's
// life).
#pragma once

#include "ZephPluginInfraGDIPlus.h"

class ZephPluginInfraDrawing {
 public:
  // Off-screen, cleared to opaque white; no bitmap nor graphics unless both
  // sizes are above 0.
  ZephPluginInfraDrawing(int width, int height);
  // Paints `window` (nothing for null), recording its update rectangle first.
  explicit ZephPluginInfraDrawing(HWND window);
  virtual ~ZephPluginInfraDrawing();
  ZephPluginInfraDrawing(const ZephPluginInfraDrawing&) = delete;
  ZephPluginInfraDrawing& operator=(const ZephPluginInfraDrawing&) = delete;

  // Draws this bitmap onto `target` at (x, y), unscaled; nothing without either.
  void DrawOn(ZephPluginInfraDrawing& target, int x, int y);
  // Top to bottom from `top` to `bottom` over the whole bitmap; nothing
  // without one.
  void FillGradient(Gdiplus::ARGB top, Gdiplus::ARGB bottom);
  // A one-pixel outline along the bitmap's edges; nothing without one.
  void DrawFrame(Gdiplus::ARGB colour);
  void SetScale(double scale);
  // x, y, width, height; all 0 when there is none.
  void GetUpdateRect(int& x, int& y, int& width, int& height) const;
  Gdiplus::Graphics* GetGraphics() const { return m_graphics; }
  // The off-screen bitmap, owned by the surface; null for the window form.
  Gdiplus::Bitmap* GetBitmap() const { return m_bitmap; }

 private:
  HWND m_window;
  int m_updateX, m_updateY, m_updateWidth, m_updateHeight;
  Gdiplus::Graphics* m_graphics;
  PAINTSTRUCT* m_paint;
  Gdiplus::Bitmap* m_bitmap;
};
