#include "ZephPluginGDIDrawing.h"

ZephPluginGDIDrawing::ZephPluginGDIDrawing(unsigned long width, unsigned long height,
                                           Gdiplus::PixelFormat format)
    : m_bitmap(nullptr), m_graphics(nullptr) {
  if (width == 0 || height == 0) return;
  m_bitmap = new Gdiplus::Bitmap(static_cast<INT>(width), static_cast<INT>(height), format);
  if (m_bitmap) m_graphics = Gdiplus::Graphics::FromImage(m_bitmap);
}

ZephPluginGDIDrawing::~ZephPluginGDIDrawing() {
  delete m_graphics;
  delete m_bitmap;
}

void ZephPluginGDIDrawing::DrawImage(Gdiplus::Image* image, const Gdiplus::Rect& destination,
                                     unsigned long sourceX, unsigned long sourceY, unsigned long sourceWidth,
                                     unsigned long sourceHeight) {
  if (!m_graphics || !image) return;
  m_graphics->DrawImage(image, destination, static_cast<INT>(sourceX), static_cast<INT>(sourceY),
                        static_cast<INT>(sourceWidth), static_cast<INT>(sourceHeight), Gdiplus::UnitPixel,
                        nullptr);
}

Gdiplus::Bitmap* ZephPluginGDIDrawing::GetBitmap() { return m_bitmap; }

Gdiplus::Graphics* ZephPluginGDIDrawing::GetGraphics() { return m_graphics; }
