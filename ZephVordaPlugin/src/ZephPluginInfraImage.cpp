/*
 * Loads a picture from a path into a GDI+ bitmap that the object owns, and draws rectangles of it
 * onto a drawing surface. A picture that failed to load reports a size of 0 by 0, and DrawPart
 * relies on that to skip it.
 */
#include "ZephPluginInfraImage.h"

#include "ZephPluginInfraDrawing.h"

ZephPluginInfraImage::ZephPluginInfraImage(const ZephPluginString& path)
    : m_bitmap(new Gdiplus::Bitmap(path.GetWideCharPtr())) {}

ZephPluginInfraImage::~ZephPluginInfraImage() { delete m_bitmap; }

int ZephPluginInfraImage::GetWidth() const {
  return m_bitmap && m_bitmap->GetLastStatus() == Gdiplus::Ok ? static_cast<int>(m_bitmap->GetWidth()) : 0;
}

int ZephPluginInfraImage::GetHeight() const {
  return m_bitmap && m_bitmap->GetLastStatus() == Gdiplus::Ok ? static_cast<int>(m_bitmap->GetHeight()) : 0;
}

void ZephPluginInfraImage::DrawPart(ZephPluginInfraDrawing& surface, int x, int y, int sourceX, int sourceY,
                                    int sourceWidth, int sourceHeight) {
  Gdiplus::Graphics* graphics = surface.GetGraphics();
  if (!graphics || GetWidth() == 0) return;
  graphics->DrawImage(m_bitmap, x, y, sourceX, sourceY, sourceWidth, sourceHeight, Gdiplus::UnitPixel);
}
