// ZephPluginInfraDrawing: a GDI+ drawing surface, either an off-screen ARGB
// bitmap or a window being painted (BeginPaint to EndPaint over the object's
// life).
#pragma once

#include <functional>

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

  // Draws a picture onto `dc` over the logical rectangle `area`, exactly where
  // the device context shows it (mapping mode and world transform included:
  // turned, sheared, mirrored or zoomed) and nowhere else. `paint` draws the
  // picture on `surface` in the picture's own units, (0, 0) to (width,
  // height): the rectangle's sides in device pixels, its top-left corner at
  // the rectangle's top-left as the mapping mode shows the page (upright when
  // the mode's y axis points up); the world transform then turns or mirrors it
  // as any drawing. Only what the device shows is made, in its device pixels;
  // into a device without pixels (a metafile), or one whose clip cannot be
  // read, at most kMaxUnpixelledSide pixels a side, stretched to the area.
  // Returns S_OK, also when the clip shows nothing of the area; E_INVALIDARG
  // without a device context or for an empty rectangle; VIEW_E_DRAW when the
  // area covers no device pixel or the transform cannot be read;
  // E_OUTOFMEMORY when no surface can be made. The device context is handed
  // back as it came.
  using Painter = std::function<void(ZephPluginInfraDrawing& surface, int width, int height)>;
  static HRESULT PaintOnDevice(HDC dc, const RECT& area, const Painter& paint);
  // At most 1024 by 1024 pixels: 4 MiB of surface and as much recorded.
  static constexpr int kMaxUnpixelledSide = 1024;
  // Draws the client area of `window` (another process's, maybe), stretched
  // to `area`, as PaintOnDevice does, with its answers; at most
  // kMaxCopiedSide pixels a side are copied. S_FALSE, with nothing drawn, when
  // the window's pixels cannot be read.
  static HRESULT PaintWindowOnDevice(HDC dc, const RECT& area, HWND window);
  // At most 2048 by 2048 pixels: 16 MiB, whatever size the window says.
  static constexpr int kMaxCopiedSide = 2048;

 private:
  HWND m_window;
  int m_updateX, m_updateY, m_updateWidth, m_updateHeight;
  Gdiplus::Graphics* m_graphics;
  PAINTSTRUCT* m_paint;
  Gdiplus::Bitmap* m_bitmap;
};
