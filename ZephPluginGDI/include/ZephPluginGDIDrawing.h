// ZephPluginGDIDrawing: an off-screen drawing surface, a GDI+ bitmap with a
// graphics on it.
#pragma once

#include "ZephPluginGDIExport.h"
#include "ZephPluginGDIPlus.h"

class ZEPHPLUGINGDI_API ZephPluginGDIDrawing {
 public:
  // A bitmap of that size and pixel format and a graphics on it; neither when
  // a size is 0.
  ZephPluginGDIDrawing(unsigned long width, unsigned long height, Gdiplus::PixelFormat format);
  // Deletes the graphics, then the bitmap.
  virtual ~ZephPluginGDIDrawing();

  ZephPluginGDIDrawing(const ZephPluginGDIDrawing&) = delete;
  ZephPluginGDIDrawing& operator=(const ZephPluginGDIDrawing&) = delete;

  // Draws the source rectangle of `image` (pixels) into `destination`; nothing
  // without a graphics or an image. A failure becomes the graphics' last
  // status.
  void DrawImage(Gdiplus::Image* image, const Gdiplus::Rect& destination, unsigned long sourceX,
                 unsigned long sourceY, unsigned long sourceWidth, unsigned long sourceHeight);

  // Owned by the surface; null for a surface without size.
  Gdiplus::Bitmap* GetBitmap();
  Gdiplus::Graphics* GetGraphics();

 private:
  Gdiplus::Bitmap* m_bitmap;
  Gdiplus::Graphics* m_graphics;
};
