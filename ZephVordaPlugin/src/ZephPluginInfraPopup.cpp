/*
 * Shows a small notification in the bottom-right corner of the work area, fades it in and closes
 * it on a click on its cross. Show measures texts and pictures, stores the layout and creates the
 * window; Paint later only reads that layout. A periodic timer raises the opacity through FadeCB,
 * then posts a message so that OnMessage can delete the timer. The timer uses the popup and its
 * window, so it is stopped before Destroy is called.
 */
#include "ZephPluginInfraPopup.h"

#include <algorithm>

#include "ZephPluginInfraDrawing.h"
#include "ZephPluginInfraImage.h"
#include "ZephPluginInfraTextRenderer.h"
#include "ZephPluginInfraWindowUtility.h"
#include "ZephPluginPEModule.h"
#include "ZephPluginTextFit.h"
#include "ZephPluginTimer.h"

namespace {

// From 0.1 to 0.8 in steps of 0.05 takes about 14 ticks of 50 ms, some 0.7 seconds.
constexpr float kStartOpacity = 0.1f;
constexpr float kFullOpacity = 0.8f;
constexpr float kFadeStep = 0.05f;
constexpr unsigned kFadeTickMs = 50;
constexpr int kFontSize = 12;
constexpr Gdiplus::ARGB kTopColour = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kBottomColour = 0xFF5CAA27;
constexpr Gdiplus::ARGB kOutlineColour = 0xFF767676;
// Posted by the fade tick: the timer cannot be deleted from its own callback,
// since deleting waits for the callback to return.
constexpr UINT kFadeDoneMessage = WM_APP + 0x105;

// Indexed by kind - 1 in Show, so the order here has to follow the kind values.
constexpr const wchar_t* kKindIcons[] = {
    L"\\resources\\graphic\\ZrvPopupWarning.png",
    L"\\resources\\graphic\\ZrvPopupError.png",
    L"\\resources\\graphic\\ZrvPopupQuestion.png",
    L"\\resources\\graphic\\ZrvPopupInfo.png",
};

// The installation folder: the folder of this module without its
// "\code\bin", "\code\bin32" or "\plugins" end; empty without a "\".
ZephPluginString InstallationRoot() {
  ZephPluginString path;
  if (!ZephPluginPEModule::GetCurrentModulePath(path)) return ZephPluginString();
  const int slash = path.LastIndexOf(L'\\');
  if (slash < 0) return ZephPluginString();
  // For "C:\Zeph\code\bin\a.dll" this gives "C:\Zeph\code\bin", and the loop then leaves
  // "C:\Zeph".
  ZephPluginString root = path.SubString(0, slash);
  for (const wchar_t* end : {L"\\code\\bin", L"\\code\\bin32", L"\\plugins"}) {
    const ZephPluginString suffix(end);
    if (root.EndsWith(suffix)) {
      root = root.SubString(0, root.GetLength() - suffix.GetLength());
      break;
    }
  }
  return root;
}

// The caller owns the result. Null, for an unknown root, is accepted by SizeOf and DrawImage.
ZephPluginInfraImage* LoadImage(const ZephPluginString& root, const wchar_t* relative) {
  if (root.IsEmpty()) return nullptr;
  return new ZephPluginInfraImage(root + relative);
}

// Sets the size only; the position is left for Show. A missing picture takes no room.
void SizeOf(const ZephPluginInfraImage* image, ZephPluginInfraPopup::Box& box) {
  box.width = image ? image->GetWidth() : 0;
  box.height = image ? image->GetHeight() : 0;
}

using FittedText = zephtextfit::Fitted;

FittedText Fit(ZephPluginInfraTextRenderer& renderer, const ZephPluginString& text, int roomWidth,
               int roomHeight) {
  // The fitting code knows no fonts: it measures through these two callbacks, one for unwrapped
  // and one for wrapped text.
  return zephtextfit::Fit(
      text, roomWidth, roomHeight, renderer.LineHeight(),
      [&](const ZephPluginString& t, int& w, int& h) { renderer.Measure(t, w, h); },
      [&](const ZephPluginString& t, int rw, int rh, int& w, int& h, int& shown) {
        renderer.MeasureWrapped(t, rw, rh, w, h, shown);
      });
}

void DrawImage(ZephPluginInfraImage* image, ZephPluginInfraDrawing& surface,
               const ZephPluginInfraPopup::Box& box) {
  if (image) image->DrawPart(surface, box.x, box.y, 0, 0, box.width, box.height);
}

}  // namespace

// Members are initialised in the order of their declaration, so m_root has to be declared before
// the pictures loaded from it.
ZephPluginInfraPopup::ZephPluginInfraPopup()
    : m_root(InstallationRoot()),
      m_titleRenderer(new ZephPluginInfraTextRenderer(ZephPluginString(), kFontSize, true)),
      m_title{},
      m_messageRenderer(new ZephPluginInfraTextRenderer(ZephPluginString(), kFontSize, false)),
      m_message{},
      m_logoImage(LoadImage(m_root, L"\\resources\\graphic\\ZrvPopupIcon.png")),
      m_logo{},
      m_iconImage(nullptr),
      m_icon{},
      m_closeHoveredImage(LoadImage(m_root, L"\\resources\\graphic\\ZrvPopupCrossOver.png")),
      m_closeImage(LoadImage(m_root, L"\\resources\\graphic\\ZrvPopupCrossOut.png")),
      m_close{},
      m_width(0),
      m_height(0),
      m_titleWrap{},
      m_messageWrap{},
      m_fadeTimer(nullptr),
      m_opacity(kStartOpacity),
      m_closeHovered(false),
      m_window(nullptr) {
  SizeOf(m_logoImage, m_logo);
  // The plain cross sets the size for both crosses; the hovered one is drawn through the same box.
  SizeOf(m_closeImage, m_close);
}

ZephPluginInfraPopup::~ZephPluginInfraPopup() {
  StopFade();
  Destroy();
  delete m_titleRenderer;
  delete m_messageRenderer;
  delete m_logoImage;
  delete m_iconImage;
  delete m_closeHoveredImage;
  delete m_closeImage;
}

HWND ZephPluginInfraPopup::Show(const ZephPluginString& title, const ZephPluginString& message, int kind) {
  m_titleText = title;
  m_messageText = message;
  delete m_iconImage;
  m_iconImage = nullptr;
  // Any other kind leaves the icon null, with an empty box.
  if (kind >= KindWarning && kind <= KindInformation) m_iconImage = LoadImage(m_root, kKindIcons[kind - 1]);
  SizeOf(m_iconImage, m_icon);

  // Show can be called again: the former fade and window go before a new layout is made.
  StopFade();
  Destroy();
  m_window = nullptr;
  m_closeHovered = false;
  if (!m_titleRenderer || !m_messageRenderer) return nullptr;

  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  ZephPluginInfraGetWorkArea(areaX, areaY, areaWidth, areaHeight);
  const int lw = m_logo.width, lh = m_logo.height;
  const int iw = m_icon.width, ih = m_icon.height;
  // The window stays within the work area: the title on one line beside the
  // logo, the message beside the icon and below the title.
  const int titleRoom = areaWidth - lw - 36;
  const int titleRoomHeight = m_titleRenderer->LineHeight();
  const FittedText fittedTitle = Fit(*m_titleRenderer, m_titleText, titleRoom, titleRoomHeight);
  const int tw = fittedTitle.width, th = fittedTitle.height;
  // The 42 here and the 30 below are the margins that m_width and m_height add back, so a message
  // within its room keeps the window inside the work area.
  const int messageRoom = areaWidth - iw - 42;
  const int messageRoomHeight = areaHeight - std::max(lh, th) - 30;
  const FittedText fittedMessage = Fit(*m_messageRenderer, m_messageText, messageRoom, messageRoomHeight);
  const int mw = fittedMessage.width, mh = fittedMessage.height;
  m_shownTitle = fittedTitle.text;
  m_shownMessage = fittedMessage.text;
  const int header = std::max(lh, th);
  const int body = std::max(ih, mh);
  m_logo.x = 6;
  // Logo and title are each centred in the header row: with a header of 20 and a logo 16 high, y
  // is 4 / 2 + 6 = 8.
  m_logo.y = (header - lh) / 2 + 6;
  m_title = {lw + 12, (header - th) / 2 + 6, tw, th};
  m_icon.x = 18;
  m_icon.y = header + 18;
  m_message = {iw + 30, header + (body - mh) / 2 + 12, mw, mh};
  // The wider row decides; both sides of the test are the full widths less 30. With lw 24, tw 200,
  // iw 32 and mw 150, 194 < 230 holds, so the width is 24 + 200 + 36 = 260.
  m_width = iw + mw + 12 < lw + tw + 6 ? lw + tw + 36 : iw + mw + 42;
  m_height = header + body + 30;
  m_close.x = m_width - m_close.width - 2;
  m_close.y = 2;
  // A width of 0 tells Paint to draw without wrapping, hence the minimum of 1 for wrapped text.
  // The box keeps the whole room used for measuring, not the measured size, so that lines break at
  // the same places.
  m_titleWrap =
      fittedTitle.wrapped ? Box{m_title.x, m_title.y, std::max(titleRoom, 1), titleRoomHeight} : Box{};
  m_messageWrap = fittedMessage.wrapped ? Box{m_message.x, m_message.y, std::max(messageRoom, 1),
                                              std::max(messageRoomHeight, 1)}
                                        : Box{};
  m_window =
      Create(ZephPluginString(), kPopup | kTopmost | kLayered, areaX + areaWidth - m_width,
             areaY + areaHeight - m_height, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height));
  if (!m_window) return nullptr;
  m_opacity = kStartOpacity;
  SetTransparencyLevel(m_opacity);
  // Started last, because the tick reads m_window and m_opacity.
  m_fadeTimer = new ZephPluginTimer(kFadeTickMs, &ZephPluginInfraPopup::FadeCB, this, /*periodic=*/true);
  return m_window;
}

void ZephPluginInfraPopup::FadeCB(void* data) {
  auto* popup = static_cast<ZephPluginInfraPopup*>(data);
  const float opacity = popup->m_opacity;
  // Ticks continue until the posted message is handled, so it may be posted more than once; the
  // extra StopFade calls find a null timer and do nothing.
  if (opacity >= kFullOpacity) {
    PostMessageW(popup->m_window, kFadeDoneMessage, 0, 0);
    return;
  }
  popup->m_opacity = opacity + kFadeStep;
  popup->SetTransparencyLevel(popup->m_opacity);
  popup->Update();
}

void ZephPluginInfraPopup::StopFade() {
  delete m_fadeTimer;
  // Cleared so that repeated calls are harmless: a click on the cross, WM_DESTROY and a late fade
  // message may all end the same fade.
  m_fadeTimer = nullptr;
}

void ZephPluginInfraPopup::SetHovered(bool hovered) {
  // Mouse moves arrive in quick succession, so only a real change asks for a repaint.
  if (m_closeHovered == hovered) return;
  m_closeHovered = hovered;
  Update();
}

long long ZephPluginInfraPopup::OnMessage(HWND window, unsigned message, unsigned long long wParam,
                                          long long lParam, bool& callDefault) {
  callDefault = true;
  switch (message) {
    case WM_PAINT:
      // Paint does its own BeginPaint and EndPaint through the drawing object, so default handling
      // is not needed to validate the window.
      callDefault = false;
      Paint(window);
      return 0;
    case WM_MOUSEMOVE: {
      const unsigned x = LOWORD(lParam);
      const unsigned y = HIWORD(lParam);
      // The right and bottom edges are outside: a box at x 240 with width 16 covers 240 to 255. An
      // empty box contains no point.
      const bool inside =
          static_cast<int>(x) >= m_close.x && static_cast<int>(x) < m_close.x + m_close.width &&
          static_cast<int>(y) >= m_close.y && static_cast<int>(y) < m_close.y + m_close.height;
      SetHovered(inside);
      break;
    }
    case WM_MOUSELEAVE:
      SetHovered(false);
      break;
    case WM_LBUTTONUP: {
      const int x = LOWORD(lParam);
      const int y = HIWORD(lParam);
      if (x >= m_close.x && x < m_close.x + m_close.width && y >= m_close.y &&
          y < m_close.y + m_close.height) {
        // The tick must not reach a window that is going away.
        StopFade();
        Destroy();
      }
      break;
    }
    case kFadeDoneMessage:
      StopFade();
      break;
    case WM_DESTROY:
      StopFade();
      // A window that has already been replaced must not clear the handle of its successor.
      if (window == m_window) m_window = nullptr;
      break;
    default:
      break;
  }
  static_cast<void>(wParam);
  return 0;
}

void ZephPluginInfraPopup::Paint(HWND window) {
  // Everything is composed in an off-screen buffer and copied in one step, which avoids flicker.
  // The target has to exist even when the client area is empty, since its constructor and
  // destructor bracket the painting.
  ZephPluginInfraDrawing target(window);
  int width = 0, height = 0;
  ZephPluginInfraGetClientSize(window, width, height);
  ZephPluginInfraDrawing buffer(width, height);
  // The gradient covers the whole buffer, so it has to come before everything else.
  buffer.FillGradient(kTopColour, kBottomColour);
  buffer.DrawFrame(kOutlineColour);
  DrawImage(m_closeHovered ? m_closeHoveredImage : m_closeImage, buffer, m_close);
  DrawImage(m_logoImage, buffer, m_logo);
  DrawImage(m_iconImage, buffer, m_icon);
  // Only what the layout kept is drawn, wrapped as it was measured.
  if (m_titleWrap.width > 0) {
    m_titleRenderer->RenderWrapped(m_shownTitle, buffer, m_titleWrap.x, m_titleWrap.y, m_titleWrap.width,
                                   m_titleWrap.height);
  } else {
    m_titleRenderer->Render(m_shownTitle, buffer, m_title.x, m_title.y);
  }
  if (m_messageWrap.width > 0) {
    m_messageRenderer->RenderWrapped(m_shownMessage, buffer, m_messageWrap.x, m_messageWrap.y,
                                     m_messageWrap.width, m_messageWrap.height);
  } else {
    m_messageRenderer->Render(m_shownMessage, buffer, m_message.x, m_message.y);
  }
  buffer.DrawOn(target, 0, 0);
}
