#include "ZephPluginInfraDrawing.h"

#include <algorithm>
#include <cmath>
#include <new>  // GDI+ objects use their own allocator, which answers null
#include <vector>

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

namespace {

// GDI keeps device coordinates in 27 bits; corners beyond this are cut down
// to what the device shows before GDI sees them.
constexpr double kDeviceLimit = 1 << 26;

struct DevicePoint {
  double x, y;
};

// GDI's own rounding of a device coordinate.
LONG Round(double value) { return static_cast<LONG>(std::floor(value + 0.5)); }

bool HasNoPixels(HDC dc) {
  const DWORD kind = GetObjectType(dc);
  return kind == OBJ_METADC || kind == OBJ_ENHMETADC || GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE;
}

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy, as XFORM, unrounded.
struct Affine {
  double m11, m12, m21, m22, dx, dy;
};

// Logical to device, in double precision: the world transform, then the
// page's (window to viewport). False when the device context cannot say.
bool DeviceTransform(HDC dc, Affine& device) {
  XFORM world{1, 0, 0, 1, 0, 0};
  if (GetGraphicsMode(dc) == GM_ADVANCED && !GetWorldTransform(dc, &world)) return false;
  POINT windowOrigin{}, viewportOrigin{};
  SIZE windowExtent{}, viewportExtent{};
  if (!GetWindowOrgEx(dc, &windowOrigin) || !GetViewportOrgEx(dc, &viewportOrigin) ||
      !GetWindowExtEx(dc, &windowExtent) || !GetViewportExtEx(dc, &viewportExtent) || windowExtent.cx == 0 ||
      windowExtent.cy == 0) {
    return false;
  }
  const double sx = static_cast<double>(viewportExtent.cx) / windowExtent.cx;
  const double sy = static_cast<double>(viewportExtent.cy) / windowExtent.cy;
  device = {sx * world.eM11,
            sy * world.eM12,
            sx * world.eM21,
            sy * world.eM22,
            sx * (world.eDx - windowOrigin.x) + viewportOrigin.x,
            sy * (world.eDy - windowOrigin.y) + viewportOrigin.y};
  return true;
}

// The part of the convex polygon `points` inside [left, right] by [top,
// bottom].
std::vector<DevicePoint> ClipPolygon(std::vector<DevicePoint> points, double left, double top, double right,
                                     double bottom) {
  const auto cut = [&points](auto inside, auto cross) {
    std::vector<DevicePoint> kept;
    for (size_t i = 0; i < points.size(); ++i) {
      const DevicePoint& a = points[i];
      const DevicePoint& b = points[(i + 1) % points.size()];
      if (inside(a)) kept.push_back(a);
      if (inside(a) != inside(b)) kept.push_back(cross(a, b));
    }
    points = std::move(kept);
  };
  const auto atX = [](double x) {
    return [x](const DevicePoint& a, const DevicePoint& b) {
      return DevicePoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
  };
  const auto atY = [](double y) {
    return [y](const DevicePoint& a, const DevicePoint& b) {
      return DevicePoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
  };
  cut([left](const DevicePoint& p) { return p.x >= left; }, atX(left));
  cut([right](const DevicePoint& p) { return p.x <= right; }, atX(right));
  cut([top](const DevicePoint& p) { return p.y >= top; }, atY(top));
  cut([bottom](const DevicePoint& p) { return p.y <= bottom; }, atY(bottom));
  return points;
}

struct RegionOwner {
  HRGN region = nullptr;
  ~RegionOwner() {
    if (region) DeleteObject(region);
  }
};

}  // namespace

HRESULT ZephPluginInfraDrawing::PaintOnDevice(HDC dc, const RECT& area, const Painter& paint) {
  if (!dc || area.right <= area.left || area.bottom <= area.top) return E_INVALIDARG;
  // A Windows metafile has no transform of its own: it is drawn in its
  // logical units.
  POINT probe{area.left, area.top};
  Affine transform{};
  const bool mapped = LPtoDP(dc, &probe, 1) && DeviceTransform(dc, transform);
  // The picture's corners: top-left (0), top-right (1), bottom-left (2). The
  // page stands upright: a mapping mode whose axis runs the other way
  // exchanges the rectangle's sides.
  POINT logical[3] = {{area.left, area.top}, {area.right, area.top}, {area.left, area.bottom}};
  if (mapped) {
    SIZE windowExtent{}, viewportExtent{};
    GetWindowExtEx(dc, &windowExtent);
    GetViewportExtEx(dc, &viewportExtent);
    if ((windowExtent.cx < 0) != (viewportExtent.cx < 0)) {
      logical[0].x = logical[2].x = area.right;
      logical[1].x = area.left;
    }
    if ((windowExtent.cy < 0) != (viewportExtent.cy < 0)) {
      logical[0].y = logical[1].y = area.bottom;
      logical[2].y = area.top;
    }
  }
  DevicePoint corner[3];
  bool inRange = true;
  for (int i = 0; i < 3; ++i) {
    const double x = logical[i].x, y = logical[i].y;
    corner[i] = mapped ? DevicePoint{transform.m11 * x + transform.m21 * y + transform.dx,
                                     transform.m12 * x + transform.m22 * y + transform.dy}
                       : DevicePoint{x, y};
    if (!std::isfinite(corner[i].x) || !std::isfinite(corner[i].y)) return VIEW_E_DRAW;
    inRange = inRange && std::fabs(corner[i].x) < kDeviceLimit && std::fabs(corner[i].y) < kDeviceLimit;
  }
  DevicePoint across{corner[1].x + corner[2].x - corner[0].x, corner[1].y + corner[2].y - corner[0].y};
  inRange = inRange && std::fabs(across.x) < kDeviceLimit && std::fabs(across.y) < kDeviceLimit;
  if (mapped && inRange) {
    // GDI's own rounding, so that the area is exactly the one GDI fills for
    // the rectangle's corners.
    POINT exact[4] = {logical[0], logical[1], logical[2], {logical[1].x, logical[2].y}};
    if (!LPtoDP(dc, exact, 4)) return VIEW_E_DRAW;
    for (int i = 0; i < 3; ++i)
      corner[i] = {static_cast<double>(exact[i].x), static_cast<double>(exact[i].y)};
    across = {static_cast<double>(exact[3].x), static_cast<double>(exact[3].y)};
  }
  const DevicePoint sideX{corner[1].x - corner[0].x, corner[1].y - corner[0].y};
  const DevicePoint sideY{corner[2].x - corner[0].x, corner[2].y - corner[0].y};
  const bool upright = (sideX.y == 0 && sideY.x == 0) || (sideX.x == 0 && sideY.y == 0);

  const int saved = SaveDC(dc);
  if (!saved) return E_OUTOFMEMORY;
  struct Restore {
    HDC dc;
    int saved;
    ~Restore() { RestoreDC(dc, saved); }
  } restore{dc, saved};
  if (mapped) {
    // Device pixels from here on: the clip box is read in them, unrounded.
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
  }
  RECT clip{};
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind == NULLREGION) return S_OK;

  std::vector<DevicePoint> outline{corner[0], corner[1], across, corner[2]};
  if (!inRange) {
    // Only the part near what the device shows: the edges kept there run as
    // the area's own.
    if (clipKind == ERROR) {
      outline = ClipPolygon(std::move(outline), -kDeviceLimit, -kDeviceLimit, kDeviceLimit, kDeviceLimit);
    } else {
      outline = ClipPolygon(std::move(outline), clip.left - 2.0, clip.top - 2.0, clip.right + 2.0,
                            clip.bottom + 2.0);
    }
    if (std::fabs(sideX.x * sideY.y - sideX.y * sideY.x) < 1) return VIEW_E_DRAW;
    if (outline.size() < 3) return S_OK;
  }
  std::vector<POINT> points;
  for (const DevicePoint& p : outline) points.push_back({Round(p.x), Round(p.y)});
  RegionOwner shape;
  shape.region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
  if (!shape.region) return E_OUTOFMEMORY;
  RECT covered{};
  if (GetRgnBox(shape.region, &covered) == NULLREGION) return inRange ? VIEW_E_DRAW : S_OK;
  RECT visible = covered;
  if (clipKind != ERROR && !IntersectRect(&visible, &covered, &clip)) return S_OK;
  const int visibleWidth = visible.right - visible.left;
  const int visibleHeight = visible.bottom - visible.top;
  if (visibleWidth <= 0 || visibleHeight <= 0) return S_OK;

  // A device without pixels (a metafile), or one that does not say what it
  // shows, gets a picture of at most kMaxUnpixelledSide a side, stretched.
  double resolution = 1.0;
  if (clipKind == ERROR || !mapped || HasNoPixels(dc)) {
    const int longest = std::max(visibleWidth, visibleHeight);
    if (longest > kMaxUnpixelledSide) resolution = static_cast<double>(kMaxUnpixelledSide) / longest;
  }
  const int surfaceWidth = std::max(1, static_cast<int>(visibleWidth * resolution));
  const int surfaceHeight = std::max(1, static_cast<int>(visibleHeight * resolution));
  // White where the picture draws nothing.
  ZephPluginInfraDrawing offscreen(surfaceWidth, surfaceHeight);
  if (!offscreen.GetGraphics() || !offscreen.GetBitmap()) return E_OUTOFMEMORY;
  const int width = std::max(1, static_cast<int>(std::lround(std::hypot(sideX.x, sideX.y))));
  const int height = std::max(1, static_cast<int>(std::lround(std::hypot(sideY.x, sideY.y))));
  const double rx = static_cast<double>(surfaceWidth) / visibleWidth;
  const double ry = static_cast<double>(surfaceHeight) / visibleHeight;
  Gdiplus::Matrix place(
      static_cast<Gdiplus::REAL>(rx * sideX.x / width), static_cast<Gdiplus::REAL>(ry * sideX.y / width),
      static_cast<Gdiplus::REAL>(rx * sideY.x / height), static_cast<Gdiplus::REAL>(ry * sideY.y / height),
      static_cast<Gdiplus::REAL>(rx * (corner[0].x - visible.left)),
      static_cast<Gdiplus::REAL>(ry * (corner[0].y - visible.top)));
  offscreen.GetGraphics()->SetTransform(&place);
  paint(offscreen, width, height);
  offscreen.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);

  // One bitmap record onto the device: a metafile records it like any other
  // device context. The surface's own format is read, so no copy is made
  // (the alpha byte is ignored).
  Gdiplus::BitmapData pixels{};
  const Gdiplus::Rect whole(0, 0, surfaceWidth, surfaceHeight);
  if (offscreen.GetBitmap()->LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &pixels) !=
      Gdiplus::Ok) {
    return E_OUTOFMEMORY;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = pixels.Stride / 4;
  info.bmiHeader.biHeight = -surfaceHeight;  // top-down, as GDI+ lays them out
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Recorders copy this many bytes: 0 would record no pixels at all.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(pixels.Stride) * static_cast<DWORD>(surfaceHeight);
  // A turned or sheared area is not its bounding box: the rest of the box is
  // the container's.
  if (!upright && ExtSelectClipRgn(dc, shape.region, RGN_AND) == ERROR) {
    offscreen.GetBitmap()->UnlockBits(&pixels);
    return VIEW_E_DRAW;
  }
  SetStretchBltMode(dc, resolution == 1.0 ? COLORONCOLOR : HALFTONE);
  const int drawn = StretchDIBits(dc, visible.left, visible.top, visibleWidth, visibleHeight, 0, 0,
                                  surfaceWidth, surfaceHeight, pixels.Scan0, &info, DIB_RGB_COLORS, SRCCOPY);
  offscreen.GetBitmap()->UnlockBits(&pixels);
  return drawn == 0 || drawn == static_cast<int>(GDI_ERROR) ? VIEW_E_DRAW : S_OK;
}

HRESULT ZephPluginInfraDrawing::PaintWindowOnDevice(HDC dc, const RECT& area, HWND window) {
  RECT client{};
  if (!window || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return S_FALSE;
  const int copiedWidth = std::min<int>(client.right, kMaxCopiedSide);
  const int copiedHeight = std::min<int>(client.bottom, kMaxCopiedSide);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = copiedWidth;
  info.bmiHeader.biHeight = -copiedHeight;  // top-down, as GDI+ reads them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP frame = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = frame ? CreateCompatibleDC(nullptr) : nullptr;
  if (!memory) {
    if (frame) DeleteObject(frame);
    return E_OUTOFMEMORY;
  }
  const HGDIOBJ previous = SelectObject(memory, frame);
  bool copied = false;
  if (HDC source = GetDC(window)) {
    SetStretchBltMode(memory, HALFTONE);
    copied = StretchBlt(memory, 0, 0, copiedWidth, copiedHeight, source, 0, 0, client.right, client.bottom,
                        SRCCOPY) != FALSE;
    ReleaseDC(window, source);
  }
  GdiFlush();
  HRESULT hr = S_FALSE;
  if (copied) {
    Gdiplus::Bitmap picture(copiedWidth, copiedHeight, copiedWidth * 4, PixelFormat32bppRGB,
                            static_cast<BYTE*>(bits));
    // Edges repeat the frame's own pixels rather than fading into nothing.
    Gdiplus::ImageAttributes edges;
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    hr = picture.GetLastStatus() != Gdiplus::Ok
             ? E_OUTOFMEMORY
             : PaintOnDevice(dc, area, [&](ZephPluginInfraDrawing& surface, int width, int height) {
                 surface.GetGraphics()->DrawImage(&picture, Gdiplus::Rect(0, 0, width, height), 0, 0,
                                                  copiedWidth, copiedHeight, Gdiplus::UnitPixel, &edges);
               });
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(frame);
  return hr;
}
