// ZephPluginInfraImage: a bitmap decoded from an image file.
#pragma once

#include "ZephPluginInfraGDIPlus.h"
#include "ZephPluginString.h"

class ZephPluginInfraDrawing;

class ZephPluginInfraImage {
 public:
  // A file that does not decode gives an image of size 0 by 0.
  explicit ZephPluginInfraImage(const ZephPluginString& path);
  virtual ~ZephPluginInfraImage();
  ZephPluginInfraImage(const ZephPluginInfraImage&) = delete;
  ZephPluginInfraImage& operator=(const ZephPluginInfraImage&) = delete;

  int GetWidth() const;
  int GetHeight() const;
  // Draws the source rectangle at (x, y), unscaled, in pixels.
  void DrawPart(ZephPluginInfraDrawing& surface, int x, int y, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight);

 private:
  Gdiplus::Bitmap* m_bitmap;
};
