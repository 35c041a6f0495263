// A canvas for the tests of drawing into a container's device context.
#pragma once

#include <windows.h>

namespace vordatest {

// A 32-bit top-down bitmap selected into a memory device context, filled
// with one colour, whose pixels can be read back.
class PixelCanvas {
 public:
  PixelCanvas(int width, int height, DWORD fill) : m_width(width), m_height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    m_previous = SelectObject(m_dc, m_bitmap);
    for (int i = 0; i < width * height; ++i) m_bits[i] = fill;
  }
  ~PixelCanvas() {
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;
  HDC dc() const { return m_dc; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  // 0xRRGGBB.
  DWORD At(int x, int y) const {
    GdiFlush();
    return m_bits[y * m_width + x] & 0xFFFFFF;
  }
  int Count(DWORD colour) const {
    GdiFlush();
    int count = 0;
    for (int i = 0; i < m_width * m_height; ++i) count += (m_bits[i] & 0xFFFFFF) == colour ? 1 : 0;
    return count;
  }
  // Pixels whose three channels are all below the middle: text.
  int DarkPixels() const {
    GdiFlush();
    int dark = 0;
    for (int i = 0; i < m_width * m_height; ++i) {
      const DWORD p = m_bits[i];
      if ((p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && ((p >> 16) & 0xFF) < 0x80) ++dark;
    }
    return dark;
  }

 private:
  int m_width, m_height;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  DWORD* m_bits = nullptr;
};

}  // namespace vordatest
