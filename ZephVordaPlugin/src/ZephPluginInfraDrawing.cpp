#include "ZephPluginInfraDrawing.h"

#include <new>  // GDI+ objects use their own allocator, which answers null

ZephPluginInfraDrawing::ZephPluginInfraDrawing(int width, int height)
    : m_window(nullptr),
      m_updateX(0),
      m_updateY(0),
      m_updateWidth(0),
      m_updateHeight(0),
      m_graphics(nullptr),
      m_paint(nullptr),
      m_bitmap(nullptr) {
  if (width <= 0 || height <= 0) return;
  m_bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
  if (!m_bitmap || m_bitmap->GetLastStatus() != Gdiplus::Ok) {
    delete m_bitmap;
    m_bitmap = nullptr;
    return;
  }
  m_graphics = Gdiplus::Graphics::FromImage(m_bitmap);
  if (m_graphics) m_graphics->Clear(Gdiplus::Color(0xFFFFFFFF));
}

ZephPluginInfraDrawing::ZephPluginInfraDrawing(HWND window)
    : m_window(window),
      m_updateX(0),
      m_updateY(0),
      m_updateWidth(0),
      m_updateHeight(0),
      m_graphics(nullptr),
      m_paint(nullptr),
      m_bitmap(nullptr) {
  if (!window) return;
  RECT update{};
  if (::GetUpdateRect(window, &update, FALSE)) {
    m_updateX = update.left;
    m_updateY = update.top;
    m_updateWidth = update.right - update.left;
    m_updateHeight = update.bottom - update.top;
  }
  m_paint = new (std::nothrow) PAINTSTRUCT{};
  if (!m_paint) return;
  HDC dc = BeginPaint(window, m_paint);
  if (dc) m_graphics = new Gdiplus::Graphics(dc);
}

ZephPluginInfraDrawing::~ZephPluginInfraDrawing() {
  delete m_graphics;
  delete m_bitmap;
  if (m_window && m_paint) EndPaint(m_window, m_paint);
  delete m_paint;
}

void ZephPluginInfraDrawing::DrawOn(ZephPluginInfraDrawing& target, int x, int y) {
  if (!m_bitmap || !target.m_graphics) return;
  target.m_graphics->DrawImage(m_bitmap, x, y, static_cast<INT>(m_bitmap->GetWidth()),
                               static_cast<INT>(m_bitmap->GetHeight()));
}

void ZephPluginInfraDrawing::FillGradient(Gdiplus::ARGB top, Gdiplus::ARGB bottom) {
  if (!m_bitmap || !m_graphics) return;
  const Gdiplus::Rect area(0, 0, static_cast<INT>(m_bitmap->GetWidth()),
                           static_cast<INT>(m_bitmap->GetHeight()));
  Gdiplus::LinearGradientBrush brush(area, Gdiplus::Color(top), Gdiplus::Color(bottom),
                                     Gdiplus::LinearGradientModeVertical);
  brush.SetWrapMode(Gdiplus::WrapModeTile);
  m_graphics->FillRectangle(&brush, area);
}

void ZephPluginInfraDrawing::DrawFrame(Gdiplus::ARGB colour) {
  if (!m_bitmap || !m_graphics) return;
  Gdiplus::Pen pen(Gdiplus::Color(colour), 1);
  m_graphics->DrawRectangle(&pen, 0, 0, static_cast<INT>(m_bitmap->GetWidth()) - 1,
                            static_cast<INT>(m_bitmap->GetHeight()) - 1);
}

void ZephPluginInfraDrawing::SetScale(double scale) {
  if (!m_graphics) return;
  const auto s = static_cast<Gdiplus::REAL>(scale);
  Gdiplus::Matrix matrix(s, 0, 0, s, 0, 0);
  m_graphics->SetTransform(&matrix);
}

void ZephPluginInfraDrawing::GetUpdateRect(int& x, int& y, int& width, int& height) const {
  x = m_updateX;
  y = m_updateY;
  width = m_updateWidth;
  height = m_updateHeight;
}
