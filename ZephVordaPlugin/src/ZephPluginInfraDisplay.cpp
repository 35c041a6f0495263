/*
 * Lays out an animated logo, a progress strip and a text as one centred column, and draws it in
 * the attached window or on a device context handed in. StartAnimation makes a timer whose ticks
 * advance both strips and invalidate the rectangle stored by the last Paint, so the next paint
 * shows the new frames. StopAnimation deletes the timer, rewinds the strips and replaces the text.
 * The text and the timer pointer change hands under one lock shared by the displays, which is
 * released before a timer is deleted.
 */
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
  // The initializer of a local static runs once even when several threads arrive together, so the
  // section is ready before anyone enters it.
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
  // For C:\App\code\bin\x.dll the folder is C:\App\code\bin, and dropping 9 characters leaves
  // C:\App. A folder with neither ending is itself the root.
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
  // Without a root neither strip gets an image and both measure 0 by 0, which leaves the text
  // alone in the layout.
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
  ZephPluginTimer* timer = m_timer;
  m_timer = nullptr;
  LeaveCriticalSection(&DisplayLock());
  // Deleting the timer waits for a tick in progress: never with the lock held.
  delete timer;
  if (m_logo) m_logo->Reset();
  if (m_progress) m_progress->Reset();
  // Comes before the detach, since it needs m_window. The detach then removes the window's
  // property, which would otherwise still point to the deleted display.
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

// While a timer already runs, only the text changes and the strips go on from their current frame.
// If the timer cannot be allocated, the new text is still set.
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
  // Taking the pointer out under the lock gives the timer to one caller: a second one finds null,
  // and deleting null does nothing.
  ZephPluginTimer* timer = m_timer;
  m_timer = nullptr;
  LeaveCriticalSection(&DisplayLock());
  // Deleting the timer waits for a tick in progress, which must not wait for
  // the lock in turn; the strips are rewound once no tick runs.
  delete timer;
  EnterCriticalSection(&DisplayLock());
  if (m_logo) m_logo->Reset();
  if (m_progress) m_progress->Reset();
  m_text = text;
  LeaveCriticalSection(&DisplayLock());
  InvalidateContent();
}

// Returns a copy made under the lock. Each paint takes it once, so it measures and renders the
// same text even if another thread replaces it meanwhile.
ZephPluginString ZephPluginInfraDisplay::GetText() const {
  EnterCriticalSection(&DisplayLock());
  ZephPluginString text = m_text;
  LeaveCriticalSection(&DisplayLock());
  return text;
}

// Gives window pixels as of the last Paint that reached its layout, and zeros before that.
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
  // FALSE leaves the background unerased, which avoids a flash between two frames.
  InvalidateRect(m_window, &content, FALSE);
}

// A width or height of 0 stands for that of the client area. The progress strip's height counts
// even when it is not drawn, so the logo and the text keep their places when the animation starts
// or stops.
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
  // Leaves the stored content rectangle as it was, and keeps the divisions below from a zero
  // divisor.
  if (contentWidth <= 0 || contentHeight <= 0 || width <= 0 || height <= 0) return;

  // The smaller of the two ratios wins, and content is never enlarged. Content of 300 by 200 in a
  // window of 150 by 50 gives 0.5 for the width, then 0.25 for the height, so 0.25 is used.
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
  // Drawing coordinates are unscaled, so the update corner is divided by the scale before it is
  // subtracted. With ux 40 and scale 0.5 the origin is 80: a logo at 100 is drawn at 20, which is
  // pixel 10 off screen and pixel 50 in the window.
  const int originX = static_cast<int>(ux / scale);
  const int originY = static_cast<int>(uy / scale);
  const int scaledWidth = static_cast<int>(width / scale);
  const int top = (static_cast<int>(height / scale) - contentHeight) / 2;
  m_logo->Draw(offscreen, (scaledWidth - lw) / 2 - originX, top - originY);
  if (animating) m_progress->Draw(offscreen, (scaledWidth - pw) / 2 - originX, top - originY + lh);
  m_renderer->Render(text, offscreen, (scaledWidth - tw) / 2 - originX, top - originY + lh + ph);
  offscreen.DrawOn(surface, ux, uy);
}

// Leaves the stored content rectangle alone, so ticks go on invalidating the window's own area.
// E_OUTOFMEMORY means that a strip or the renderer could not be allocated by the constructor.
HRESULT ZephPluginInfraDisplay::PaintOn(HDC dc, int x, int y, int width, int height) {
  if (!dc || width <= 0 || height <= 0) return E_INVALIDARG;
  if (!m_logo || !m_progress || !m_renderer) return E_OUTOFMEMORY;
  const ZephPluginString text = GetText();
  const bool animating = IsAnimating();
  int lw = 0, lh = 0, pw = 0, ph = 0, tw = 0, th = 0;
  m_logo->GetSize(lw, lh);
  m_progress->GetSize(pw, ph);
  m_renderer->Measure(text, tw, th);
  const int contentWidth = std::max({tw, pw, lw});
  const int contentHeight = th + ph + lh;
  const RECT area{x, y, x + width, y + height};
  // Laid out in the area's device pixels, as a window of that size.
  return ZephPluginInfraDrawing::PaintOnDevice(
      dc, area, [&](ZephPluginInfraDrawing& surface, int areaWidth, int areaHeight) {
        if (contentWidth <= 0 || contentHeight <= 0) return;
        double scale = 1.0;
        if (areaWidth < contentWidth) scale = static_cast<double>(areaWidth) / contentWidth;
        if (areaHeight < contentHeight && static_cast<double>(areaHeight) / contentHeight <= scale) {
          scale = static_cast<double>(areaHeight) / contentHeight;
        }
        if (scale != 1.0) {
          surface.GetGraphics()->ScaleTransform(static_cast<Gdiplus::REAL>(scale),
                                                static_cast<Gdiplus::REAL>(scale));
        }
        // Under the transform an area 150 pixels wide at scale 0.5 is 300 units wide; a logo of
        // 100 units starts at unit 100, pixel 50.
        const int scaledWidth = static_cast<int>(areaWidth / scale);
        const int top = (static_cast<int>(areaHeight / scale) - contentHeight) / 2;
        m_logo->Draw(surface, (scaledWidth - lw) / 2, top);
        if (animating) m_progress->Draw(surface, (scaledWidth - pw) / 2, top + lh);
        m_renderer->Render(text, surface, (scaledWidth - tw) / 2, top + lh + ph);
      });
}
