#include "ZephPluginInfraDisplay.h"

#include <algorithm>
#include <new>

#include "ZephPluginEnvironment.h"
#include "ZephPluginInfraDisplayAnimation.h"
#include "ZephPluginInfraDrawing.h"
#include "ZephPluginInfraTextRenderer.h"
#include "ZephPluginPEModule.h"
#include "ZephPluginProperties.h"
#include "ZephPluginTimer.h"

namespace {
constexpr wchar_t kDisplayProperty[] = L"ZephPluginInfraDisplay";
constexpr unsigned kTickMs = 50;
constexpr unsigned kDebuggerTickMs = 5000;

// The text and the timer are changed by the threads that deliver viewer calls
// and downloads, and read by the window's thread.
CRITICAL_SECTION& DisplayLock() {
  static CRITICAL_SECTION lock;
  static const bool ready = (InitializeCriticalSection(&lock), true);
  (void)ready;
  return lock;
}

// The module's folder less "\code\bin" or, failing that, "\code\bin32"; false
// without a "\" in the module path.
bool InstallationRoot(ZephPluginString& root) {
  ZephPluginString path;
  if (!ZephPluginPEModule::GetCurrentModulePath(path)) return false;
  const int slash = path.LastIndexOf(L'\\');
  if (slash < 0) return false;
  root = path.SubString(0, slash);
  if (root.EndsWith(L"\\code\\bin")) {
    root = root.SubString(0, root.GetLength() - 9);
  } else if (root.EndsWith(L"\\code\\bin32")) {
    root = root.SubString(0, root.GetLength() - 11);
  }
  return true;
}
}  // namespace

ZephPluginInfraDisplay::ZephPluginInfraDisplay()
    : m_window(nullptr),
      m_timer(nullptr),
      m_tickDelay(0),
      m_contentX(0),
      m_contentY(0),
      m_contentWidth(0),
      m_contentHeight(0),
      m_logo(new (std::nothrow) ZephPluginInfraDisplayLogoAnimation),
      m_progress(new (std::nothrow) ZephPluginInfraDisplayProgressAnimation),
      m_renderer(new (std::nothrow) ZephPluginInfraTextRenderer(L"", 16, false)) {
  ZephPluginString root;
  if (!InstallationRoot(root)) return;
  const ZephPluginString logo = root + L"\\resources\\graphic\\ZrvAnimatedLogo_30.png";
  const ZephPluginString progress = root + L"\\resources\\graphic\\ZrvAnimatedProgressBar_42.png";
  // A missing file keeps no image, so the strip measures 0 by 0.
  if (m_logo)
    m_logo->SetImage(GetFileAttributesW(logo.GetWideCharPtr()) != INVALID_FILE_ATTRIBUTES ? logo : L"", 30);
  if (m_progress) {
    m_progress->SetImage(
        GetFileAttributesW(progress.GetWideCharPtr()) != INVALID_FILE_ATTRIBUTES ? progress : L"", 42);
  }
}

ZephPluginInfraDisplay::~ZephPluginInfraDisplay() {
  EnterCriticalSection(&DisplayLock());
  delete m_timer;
  m_timer = nullptr;
  LeaveCriticalSection(&DisplayLock());
  if (m_logo) m_logo->Reset();
  if (m_progress) m_progress->Reset();
  InvalidateContent();
  Attach(nullptr);
  delete m_logo;
  delete m_progress;
  delete m_renderer;
}

void ZephPluginInfraDisplay::Attach(HWND window) {
  if (m_window) ZephPluginProperties::Remove(m_window, kDisplayProperty);
  m_window = window;
  if (window) ZephPluginProperties::Set(window, kDisplayProperty, this);
}

void ZephPluginInfraDisplay::StartAnimation(const ZephPluginString& text) {
  EnterCriticalSection(&DisplayLock());
  m_text = text;
  if (!m_timer) {
    m_tickDelay = ZephPluginEnvironment::IsSet(L"debuggerMode") ? kDebuggerTickMs : kTickMs;
    m_timer = new (std::nothrow) ZephPluginTimer(m_tickDelay, &ZephPluginInfraDisplay::Tick, this, true);
  }
  LeaveCriticalSection(&DisplayLock());
  InvalidateContent();
}

void ZephPluginInfraDisplay::StopAnimation(const ZephPluginString& text) {
  EnterCriticalSection(&DisplayLock());
  delete m_timer;
  m_timer = nullptr;
  if (m_logo) m_logo->Reset();
  if (m_progress) m_progress->Reset();
  m_text = text;
  LeaveCriticalSection(&DisplayLock());
  InvalidateContent();
}

ZephPluginString ZephPluginInfraDisplay::GetText() const {
  EnterCriticalSection(&DisplayLock());
  ZephPluginString text = m_text;
  LeaveCriticalSection(&DisplayLock());
  return text;
}

void ZephPluginInfraDisplay::GetContentRect(int& x, int& y, int& width, int& height) const {
  x = m_contentX;
  y = m_contentY;
  width = m_contentWidth;
  height = m_contentHeight;
}

void ZephPluginInfraDisplay::Tick(void* display) {
  auto* self = static_cast<ZephPluginInfraDisplay*>(display);
  if (self->m_logo) self->m_logo->Advance();
  if (self->m_progress) self->m_progress->Advance();
  self->InvalidateContent();
}

void ZephPluginInfraDisplay::InvalidateContent() {
  if (!m_window || m_contentWidth <= 0 || m_contentHeight <= 0) return;
  RECT content{m_contentX, m_contentY, m_contentX + m_contentWidth, m_contentY + m_contentHeight};
  InvalidateRect(m_window, &content, FALSE);
}

void ZephPluginInfraDisplay::Paint(int width, int height) {
  if (!m_window || !m_logo || !m_progress || !m_renderer) return;
  ZephPluginInfraDrawing surface(m_window);
  RECT client{};
  if (GetClientRect(m_window, &client)) {
    if (width == 0) width = client.right - client.left;
    if (height == 0) height = client.bottom - client.top;
  }
  const ZephPluginString text = GetText();
  const bool animating = IsAnimating();
  int lw = 0, lh = 0, pw = 0, ph = 0, tw = 0, th = 0;
  m_logo->GetSize(lw, lh);
  m_progress->GetSize(pw, ph);
  m_renderer->Measure(text, tw, th);
  int contentWidth = tw;
  if (pw > contentWidth) contentWidth = pw;
  if (lw > contentWidth) contentWidth = lw;
  const int contentHeight = th + ph + lh;
  if (contentWidth <= 0 || contentHeight <= 0 || width <= 0 || height <= 0) return;

  double scale = 1.0;
  if (width < contentWidth) scale = static_cast<double>(width) / contentWidth;
  if (height < contentHeight && static_cast<double>(height) / contentHeight <= scale) {
    scale = static_cast<double>(height) / contentHeight;
  }
  m_contentX = static_cast<int>((width - contentWidth * scale) * 0.5);
  m_contentY = static_cast<int>((height - contentHeight * scale) * 0.5);
  m_contentWidth = static_cast<int>(contentWidth * scale);
  m_contentHeight = static_cast<int>(contentHeight * scale);

  // The off-screen surface covers the area being painted, in the window's
  // pixels, and the content is scaled into it: however small the scale, it
  // is never larger than that area, and what lies outside is not drawn.
  int ux = 0, uy = 0, uw = 0, uh = 0;
  surface.GetUpdateRect(ux, uy, uw, uh);
  ZephPluginInfraDrawing offscreen(uw, uh);
  if (!offscreen.GetGraphics()) return;
  if (scale != 1.0) offscreen.SetScale(scale);
  const int originX = static_cast<int>(ux / scale);
  const int originY = static_cast<int>(uy / scale);
  const int scaledWidth = static_cast<int>(width / scale);
  const int top = (static_cast<int>(height / scale) - contentHeight) / 2;
  m_logo->Draw(offscreen, (scaledWidth - lw) / 2 - originX, top - originY);
  if (animating) m_progress->Draw(offscreen, (scaledWidth - pw) / 2 - originX, top - originY + lh);
  m_renderer->Render(text, offscreen, (scaledWidth - tw) / 2 - originX, top - originY + lh + ph);
  offscreen.DrawOn(surface, ux, uy);
}

namespace {

// The device rectangle that `logical` covers on `dc` (mapping mode and world
// transform included): the bounding box of its four corners. False when the
// device context cannot say (a Windows metafile has no transform of its own).
bool ToDevice(HDC dc, const RECT& logical, RECT& device) {
  POINT corners[4] = {{logical.left, logical.top},
                      {logical.right, logical.top},
                      {logical.left, logical.bottom},
                      {logical.right, logical.bottom}};
  if (!LPtoDP(dc, corners, 4)) return false;
  device = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const POINT& corner : corners) {
    device.left = std::min(device.left, corner.x);
    device.top = std::min(device.top, corner.y);
    device.right = std::max(device.right, corner.x);
    device.bottom = std::max(device.bottom, corner.y);
  }
  return true;
}

bool HasNoPixels(HDC dc) {
  const DWORD kind = GetObjectType(dc);
  return kind == OBJ_METADC || kind == OBJ_ENHMETADC || GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE;
}

}  // namespace

void ZephPluginInfraDisplay::PaintOn(HDC dc, int x, int y, int width, int height) {
  if (!dc || width <= 0 || height <= 0 || !m_logo || !m_progress || !m_renderer) return;
  // The off-screen surface holds the device pixels of what the device context
  // shows of the area, never the area in logical units, which may be far
  // finer than its pixels.
  const RECT logical{x, y, x + width, y + height};
  RECT clip{};
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind == NULLREGION) return;
  RECT area = logical;
  const bool mapped = ToDevice(dc, logical, area);
  RECT visible = area;
  if (clipKind != ERROR) {
    RECT shown = clip;
    if (mapped && !ToDevice(dc, clip, shown)) return;
    if (!IntersectRect(&visible, &area, &shown)) return;
  } else if (IsRectEmpty(&visible)) {
    return;
  }
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  const int visibleWidth = visible.right - visible.left;
  const int visibleHeight = visible.bottom - visible.top;
  if (areaWidth <= 0 || areaHeight <= 0 || visibleWidth <= 0 || visibleHeight <= 0) return;
  // A device without pixels (a metafile), or one that does not say what it
  // shows, gets a picture of at most kMaxUnpixelledSide a side, stretched.
  double resolution = 1.0;
  if (clipKind == ERROR || !mapped || HasNoPixels(dc)) {
    const int longest = std::max(visibleWidth, visibleHeight);
    if (longest > kMaxUnpixelledSide) resolution = static_cast<double>(kMaxUnpixelledSide) / longest;
  }
  const int surfaceWidth = std::max(1, static_cast<int>(visibleWidth * resolution));
  const int surfaceHeight = std::max(1, static_cast<int>(visibleHeight * resolution));
  // White where nothing is drawn.
  ZephPluginInfraDrawing offscreen(surfaceWidth, surfaceHeight);
  if (!offscreen.GetGraphics() || !offscreen.GetBitmap()) return;
  const ZephPluginString text = GetText();
  const bool animating = IsAnimating();
  int lw = 0, lh = 0, pw = 0, ph = 0, tw = 0, th = 0;
  m_logo->GetSize(lw, lh);
  m_progress->GetSize(pw, ph);
  m_renderer->Measure(text, tw, th);
  int contentWidth = tw;
  if (pw > contentWidth) contentWidth = pw;
  if (lw > contentWidth) contentWidth = lw;
  const int contentHeight = th + ph + lh;
  if (contentWidth > 0 && contentHeight > 0) {
    // Laid out in the area's device pixels, as a window of that size.
    double scale = 1.0;
    if (areaWidth < contentWidth) scale = static_cast<double>(areaWidth) / contentWidth;
    if (areaHeight < contentHeight && static_cast<double>(areaHeight) / contentHeight <= scale) {
      scale = static_cast<double>(areaHeight) / contentHeight;
    }
    if (scale * resolution != 1.0) offscreen.SetScale(scale * resolution);
    const int originX = static_cast<int>((visible.left - area.left) / scale);
    const int originY = static_cast<int>((visible.top - area.top) / scale);
    const int scaledWidth = static_cast<int>(areaWidth / scale);
    const int top = (static_cast<int>(areaHeight / scale) - contentHeight) / 2;
    m_logo->Draw(offscreen, (scaledWidth - lw) / 2 - originX, top - originY);
    if (animating) m_progress->Draw(offscreen, (scaledWidth - pw) / 2 - originX, top - originY + lh);
    m_renderer->Render(text, offscreen, (scaledWidth - tw) / 2 - originX, top - originY + lh + ph);
  }
  offscreen.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
  // One bitmap record onto the device: a metafile records it like any other
  // device context. Device pixels are addressed with an identity transform.
  // The surface's own format is read, so no copy is made (the alpha byte is
  // ignored).
  Gdiplus::BitmapData pixels{};
  const Gdiplus::Rect whole(0, 0, surfaceWidth, surfaceHeight);
  if (offscreen.GetBitmap()->LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &pixels) !=
      Gdiplus::Ok) {
    return;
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
  const int saved = SaveDC(dc);
  if (mapped) {
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
  }
  SetStretchBltMode(dc, resolution == 1.0 ? COLORONCOLOR : HALFTONE);
  StretchDIBits(dc, visible.left, visible.top, visibleWidth, visibleHeight, 0, 0, surfaceWidth, surfaceHeight,
                pixels.Scan0, &info, DIB_RGB_COLORS, SRCCOPY);
  if (saved) RestoreDC(dc, saved);
  offscreen.GetBitmap()->UnlockBits(&pixels);
}
