/*
 * Shows a notification window that rises from the bottom edge of the work area, holds for a while
 * and sinks again. Display measures the texts and images, lays them out, creates the window, ties
 * this object to it through a window property and starts the first timer. From then on messages
 * drive it: WindowProcGlobal finds the object by that property and passes paint, timer and mouse
 * messages to its handlers. They share m_window, which is set last in Display and cleared when the
 * window is destroyed. The calling thread must pump messages, and GDI+ must be running before an
 * object is constructed.
 */
#include "ZephPluginGDIPopup.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "ZephPluginGDIBitmap.h"
#include "ZephPluginGDIDrawing.h"
#include "ZephPluginGDIResource.h"
#include "ZephPluginGDIUnique.h"
#include "ZephPluginTextFit.h"

namespace {

const wchar_t kClassName[] = L"ZephPluginGDIPopup";
// Display sets the property under this name and WindowProcGlobal looks it up, so both must use the
// same text.
const wchar_t kPropertyName[] = L"ZephPluginGDIPopup";

// These ids select the branch in OnTimer. The timers run one after another: each phase kills its
// own timer before the next one starts.
constexpr UINT_PTR kSlideInTimer = 1;
constexpr UINT_PTR kHoldTimer = 2;
constexpr UINT_PTR kSlideOutTimer = 3;
constexpr UINT kSlideStepMs = 10;
constexpr UINT kHoldMs = 3000;

// The top byte is alpha, so FF makes both colours opaque.
constexpr Gdiplus::ARGB kTextColour = 0xFF4C4C4C;
constexpr Gdiplus::ARGB kOutlineColour = 0xFF767676;

// Registered once per process; unregistered when the library unloads, since
// the class points at this library's window procedure.
class PopupClass {
 public:
  ~PopupClass() {
    if (m_atom) UnregisterClassW(kClassName, nullptr);
  }
  // A second call returns true without looking at its argument, so the first procedure stays in
  // use. The class has no background brush, so Windows does not erase the window before OnPaint
  // fills it.
  bool Register(WNDPROC procedure) {
    if (m_atom) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DROPSHADOW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    m_atom = RegisterClassExW(&windowClass);
    return m_atom != 0;
  }

 private:
  ATOM m_atom = 0;
};
PopupClass g_popupClass;

// Pairs a kind accepted by Display with the id of its icon group in user32.dll.
struct KindIcon {
  const wchar_t* kind;
  WORD groupIconId;
};
constexpr KindIcon kKindIcons[] = {
    {L"WARNING", 101},
    {L"QUESTION", 102},
    {L"ERROR", 103},
    {L"INFORMATION", 104},
};

// The folder of this library, without "\code\bin" at its end; empty when the
// path has no backslash.
ZephPluginString InstallationRoot() {
  HMODULE self = ZephPluginGDIResource::GetModule(ZephPluginString(L"DLL"));
  if (!self) return ZephPluginString();
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(self, path, static_cast<DWORD>(std::size(path)));
  // A path that does not fit makes GetModuleFileNameW return the buffer size, so that result
  // counts as a failure rather than as a cut-off path.
  if (length == 0 || length >= std::size(path)) return ZephPluginString();
  const ZephPluginString file(path, static_cast<int>(length));
  const int slash = file.LastIndexOf(L'\\');
  if (slash < 0) return ZephPluginString();
  ZephPluginString root = file.SubString(0, slash);
  const ZephPluginString codeBin(L"\\code\\bin");
  // For example, C:\App\code\bin\x.dll first gives C:\App\code\bin and then C:\App. A library in
  // another folder keeps that folder as its root.
  if (root.EndsWith(codeBin)) root = root.SubString(0, root.GetLength() - codeBin.GetLength());
  return root;
}

// A missing or undecodable image counts as no image.
Gdiplus::Bitmap* LoadPopupImage(const ZephPluginString& path) {
  // The caller owns the returned bitmap; the constructor keeps each one in a member that the
  // destructor deletes.
  Gdiplus::Bitmap* image = ZephPluginGDIBitmap::FromFile(path);
  if (image && image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    image = nullptr;
  }
  return image;
}

// Covers the primary monitor without its taskbar. If the query fails, the rectangle stays all
// zero.
RECT WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

ZephPluginGDIPopup::ZephPluginGDIPopup()
    : m_window(nullptr),
      m_bottomColor(0xFF5CAA27),
      m_topColor(0xFFFFFFFF),
      m_titleRenderer(nullptr),
      m_messageRenderer(nullptr),
      m_logo(nullptr),
      m_kindIcon(nullptr),
      m_closeImage(nullptr),
      m_closeImageHovered(nullptr),
      m_closeBox(0, 0, 0, 0),
      m_closeHovered(0),
      m_fullyShown(0),
      m_mouseEntered(0),
      m_mouseTracking{} {
  // Without a root the three images stay null and their boxes keep zero size, so the layout closes
  // up around them.
  const ZephPluginString root = InstallationRoot();
  if (!root.IsEmpty()) {
    m_closeImage = LoadPopupImage(root + L"\\resources\\graphic\\ZrvPopupCrossOut.png");
    m_closeImageHovered = LoadPopupImage(root + L"\\resources\\graphic\\ZrvPopupCrossOver.png");
    m_logo = LoadPopupImage(root + L"\\resources\\graphic\\ZrvPopupIcon.png");
  }
  if (m_closeImage) {
    m_closeBox.Width = static_cast<Gdiplus::REAL>(m_closeImage->GetWidth());
    m_closeBox.Height = static_cast<Gdiplus::REAL>(m_closeImage->GetHeight());
  }
  if (m_logo) {
    // The logo is drawn 6 pixels in from the left and top, which leaves 3 to its right and 6
    // below. A 32 x 32 logo takes a box of 41 x 44.
    m_logoBox =
        Gdiplus::Size(static_cast<INT>(m_logo->GetWidth()) + 9, static_cast<INT>(m_logo->GetHeight()) + 12);
  }
  // A null family selects the status-bar font; the size is 12 pixels.
  m_titleRenderer =
      new ZephPluginGDITextRenderer(nullptr, 12, Gdiplus::FontStyleBold, Gdiplus::Color(kTextColour));
  m_messageRenderer =
      new ZephPluginGDITextRenderer(nullptr, 12, Gdiplus::FontStyleRegular, Gdiplus::Color(kTextColour));
  m_mouseTracking.cbSize = sizeof(m_mouseTracking);
  m_mouseTracking.dwFlags = TME_LEAVE;
  // Display fills in the window handle once there is a window to track.
  m_mouseTracking.hwndTrack = nullptr;
  m_mouseTracking.dwHoverTime = 0;
}

ZephPluginGDIPopup::~ZephPluginGDIPopup() {
  if (m_window) {
    // The window must not reach this object any more; on its own thread it
    // goes too, rather than staying on screen with nothing to close it.
    RemovePropW(m_window, kPropertyName);
    // Windows lets a window be destroyed only by the thread that created it. With the property
    // gone, WM_DESTROY no longer reaches OnDestroy, so m_window is cleared here.
    if (GetWindowThreadProcessId(m_window, nullptr) == GetCurrentThreadId()) DestroyWindow(m_window);
    m_window = nullptr;
  }
  delete m_titleRenderer;
  delete m_messageRenderer;
  delete m_closeImage;
  delete m_closeImageHovered;
  delete m_logo;
  delete m_kindIcon;
}

// Replaces any pop-up this object already shows and returns the new window, or null on failure
// with m_window left null. The window appears later, at the first timer tick.
HWND ZephPluginGDIPopup::Display(const ZephPluginString& title, const ZephPluginString& message,
                                 const ZephPluginString& kind) {
  m_closeHovered = 0;
  m_fullyShown = 0;
  m_mouseEntered = 0;
  m_title = title;
  m_message = message;
  // WM_DESTROY arrives inside this call, so OnDestroy has already removed the property and cleared
  // m_window when it returns.
  if (m_window) DestroyWindow(m_window);
  m_window = nullptr;
  delete m_kindIcon;
  m_kindIcon = nullptr;
  m_kindIconBox = Gdiplus::Size(0, 0);

  // A kind that is not in the table leaves the icon null and its box empty, so the message starts
  // at the left edge.
  for (const KindIcon& entry : kKindIcons) {
    if (!kind.Equals(ZephPluginString(entry.kind))) continue;
    // Loaded as a data file for its resources only; the icon is copied out.
    ZephPluginGDIUniqueModule user32(ZephPluginGDIResource::GetModule(ZephPluginString(L"user32.dll")));
    m_kindIcon = ZephPluginGDIBitmap::FromResource(user32.get(), ZephPluginString(L"ICON:32:32"),
                                                   MAKEINTRESOURCEW(entry.groupIconId));
    break;
  }
  if (m_kindIcon) {
    // Leaves 12 pixels on each side and 6 above and below, matching the offsets in OnPaint: a 32 x
    // 32 icon takes 56 x 44.
    m_kindIconBox = Gdiplus::Size(static_cast<INT>(m_kindIcon->GetWidth()) + 24,
                                  static_cast<INT>(m_kindIcon->GetHeight()) + 12);
  }

  if (!g_popupClass.Register(WindowProcGlobal)) return nullptr;
  if (!m_titleRenderer || !m_messageRenderer) return nullptr;

  // The window stays within the work area: the title on one line beside the
  // logo, the message beside the icon and below the title; what shows of
  // each is what is kept.
  const RECT area = WorkArea();
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  // Gives Fit two ways to measure: the size of a text on one line, and its wrapped size in a given
  // room with the number of characters that fitted. They use the renderer that later paints, so
  // the layout matches what is drawn.
  const auto fit = [](ZephPluginGDITextRenderer& renderer, const ZephPluginString& text, int roomWidth,
                      int roomHeight, int lineHeight) {
    return zephtextfit::Fit(
        text, roomWidth, roomHeight, lineHeight,
        [&](const ZephPluginString& t, int& w, int& h) {
          const Gdiplus::Size size = renderer.GetSize(t);
          w = size.Width;
          h = size.Height;
        },
        [&](const ZephPluginString& t, int rw, int rh, int& w, int& h, int& shown) {
          const Gdiplus::Size size = renderer.GetWrappedSize(t, rw, rh, shown);
          w = size.Width;
          h = size.Height;
        });
  };
  const int titleRoom = areaWidth - m_logoBox.Width - 6;
  // A single dot gives the height of a line. The minimum of 1 keeps it positive when the renderer
  // has no font and reports zero.
  const int titleLine = std::max(m_titleRenderer->GetSize(ZephPluginString(L".")).Height, 1);
  const zephtextfit::Fitted fittedTitle = fit(*m_titleRenderer, m_title, titleRoom, titleLine, titleLine);
  m_title = fittedTitle.text;
  // The wrap size doubles as a flag: OnPaint wraps when its width is above zero. A wrapped title
  // therefore needs a width of at least 1, even when there is no room.
  m_titleWrap = fittedTitle.wrapped ? Gdiplus::Size(std::max(titleRoom, 1), titleLine) : Gdiplus::Size(0, 0);
  // Allows 3 pixels on each side of the text, which OnPaint draws 3 pixels into the box.
  m_titleBox = Gdiplus::Size(fittedTitle.width + 6, fittedTitle.height + 6);
  // The 43 is 3 pixels before the text and 40 after it; the 23 in the height is 3 above and 20
  // below. The same numbers are added to the message box further down, so a fitted message keeps
  // the window inside the work area.
  const int messageRoom = areaWidth - m_kindIconBox.Width - 43;
  const int messageRoomHeight = areaHeight - std::max(m_titleBox.Height, m_logoBox.Height) - 23;
  const int messageLine = std::max(m_messageRenderer->GetSize(ZephPluginString(L".")).Height, 1);
  const zephtextfit::Fitted fittedMessage =
      fit(*m_messageRenderer, m_message, messageRoom, messageRoomHeight, messageLine);
  m_message = fittedMessage.text;
  m_messageWrap = fittedMessage.wrapped
                      ? Gdiplus::Size(std::max(messageRoom, 1), std::max(messageRoomHeight, 1))
                      : Gdiplus::Size(0, 0);
  m_messageBox = Gdiplus::Size(fittedMessage.width + 43, fittedMessage.height + 23);
  // The header holds logo and title, the body icon and message. With boxes of 41 x 44, 106 x 20,
  // 56 x 44 and 243 x 53, the header is 44 high, the body 53 and the width max(147, 299) = 299, so
  // the window is 299 x 97.
  const INT headerHeight = std::max(m_titleBox.Height, m_logoBox.Height);
  const INT bodyHeight = std::max(m_messageBox.Height, m_kindIconBox.Height);
  const INT width = std::max(m_logoBox.Width + m_titleBox.Width, m_kindIconBox.Width + m_messageBox.Width);
  // The lower item of the header is centred against the taller one: a title box 20 high in a
  // header of 44 starts at y = 12. In the body only the message is centred; the icon stays at the
  // top.
  m_logoPosition = Gdiplus::Point(0, (headerHeight - m_logoBox.Height) / 2);
  m_titlePosition = Gdiplus::Point(m_logoBox.Width, (headerHeight - m_titleBox.Height) / 2);
  m_kindIconPosition = Gdiplus::Point(0, headerHeight);
  m_messagePosition =
      Gdiplus::Point(m_kindIconBox.Width, headerHeight + (bodyHeight - m_messageBox.Height) / 2);
  const Gdiplus::REAL closeWidth = m_closeImage ? static_cast<Gdiplus::REAL>(m_closeImage->GetWidth()) : 0;
  const Gdiplus::REAL closeHeight = m_closeImage ? static_cast<Gdiplus::REAL>(m_closeImage->GetHeight()) : 0;
  // Keeps the cross 2 pixels from the top and right edges: a 16-pixel image in a 299-pixel window
  // starts at x = 281.
  m_closeBox =
      Gdiplus::RectF(static_cast<Gdiplus::REAL>(width) - closeWidth - 2.0f, 2.0f, closeWidth, closeHeight);

  // Hidden just below the visible work area; the slide-in timer brings it up.
  HWND window =
      CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"Popup", WS_POPUP, area.right - width, area.bottom,
                      width, headerHeight + bodyHeight, nullptr, nullptr, nullptr, nullptr);
  if (!window) return nullptr;
  // Messages sent during creation found no property and got default handling. Without the property
  // the timers could never reach this object, so a failure here gives the window up.
  if (!SetPropW(window, kPropertyName, this)) {
    DestroyWindow(window);
    return nullptr;
  }
  // WindowProcGlobal also compares this member with the window, so it must be set before the first
  // timer or paint message is dispatched.
  m_window = window;
  m_mouseTracking.hwndTrack = window;
  SetTimer(window, kSlideInTimer, kSlideStepMs, nullptr);
  return window;
}

LRESULT CALLBACK ZephPluginGDIPopup::WindowProcGlobal(HWND window, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
  auto* popup = static_cast<ZephPluginGDIPopup*>(GetPropW(window, kPropertyName));
  // Besides windows without an object, this turns away a window that the object no longer regards
  // as its own.
  if (!popup || popup->m_window != window) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      popup->OnPaint();
      // BeginPaint and EndPaint have dealt with the message, so default handling is skipped.
      return 0;
    case WM_DESTROY:
      // Messages that follow WM_DESTROY find no property and go straight to default handling.
      popup->OnDestroy();
      break;
    case WM_TIMER:
      popup->OnTimer(wParam);
      break;
    case WM_MOUSEMOVE:
      popup->OnMouseMove(MAKEPOINTS(lParam));
      break;
    case WM_LBUTTONUP:
      popup->OnLeftButtonUp();
      break;
    case WM_MOUSELEAVE:
      popup->OnMouseLeave();
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void ZephPluginGDIPopup::Repaint() {
  // Only marks the window as needing paint; the drawing happens when WM_PAINT is dispatched. FALSE
  // leaves out the erase step, as OnPaint covers the old picture.
  if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

// Cuts off the part below the work area, which would otherwise lie over a taskbar there. The
// region is relative to the window's corner: with the work area ending at 1040 and the window's
// top at 1000, 40 rows remain visible.
void ZephPluginGDIPopup::ClipToWorkArea(const RECT& window, const RECT& workArea) {
  ZephPluginGDIUniqueRegion region(
      CreateRoundRectRgn(0, 0, window.right - window.left, workArea.bottom - window.top, 3, 3));
  // The window owns the region once it is set.
  if (region.valid() && SetWindowRgn(m_window, region.get(), TRUE)) region.release();
}

void ZephPluginGDIPopup::OnTimer(UINT_PTR id) {
  if (!m_window) return;
  RECT window{};
  GetWindowRect(m_window, &window);
  const RECT area = WorkArea();
  switch (id) {
    case kSlideInTimer:
      // Ends one pixel above the edge. For a work area ending at 1040 and a height of 97, the top
      // starts at 1040, 98 moves bring the bottom to 1039, and the next tick starts the hold.
      if (window.bottom < area.bottom) {
        m_fullyShown = 1;
        Repaint();
        KillTimer(m_window, kSlideInTimer);
        SetTimer(m_window, kHoldTimer, kHoldMs, nullptr);
      } else {
        ClipToWorkArea(window, area);
        // The zero size is ignored because of SWP_NOSIZE. SWP_SHOWWINDOW makes the window visible
        // at the first step.
        SetWindowPos(m_window, HWND_TOPMOST, window.left, window.top - 1, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
      }
      break;
    case kHoldTimer:
      // Window timers repeat until killed, so without this the hold would end again every 3
      // seconds.
      KillTimer(m_window, kHoldTimer);
      // Once the mouse has been in, the pop-up stays until it is closed.
      if (!m_mouseEntered) SetTimer(m_window, kSlideOutTimer, kSlideStepMs, nullptr);
      break;
    case kSlideOutTimer:
      if (window.top >= area.bottom) {
        KillTimer(m_window, kSlideOutTimer);
        // OnDestroy runs inside this call and clears m_window, so nothing after it may use the
        // window.
        DestroyWindow(m_window);
      } else {
        ClipToWorkArea(window, area);
        SetWindowPos(m_window, HWND_TOPMOST, window.left, window.top + 1, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
      }
      break;
    default:
      break;
  }
}

void ZephPluginGDIPopup::OnMouseMove(POINTS point) {
  // The first move over the window is remembered until the next Display; it lets the cross appear
  // and is checked when the hold ends.
  if (!m_mouseEntered) {
    m_mouseEntered = 1;
    Repaint();
  }
  // The right and bottom edges are excluded, so the empty box left by a missing image contains no
  // point.
  const bool inside = point.x >= m_closeBox.X && point.x < m_closeBox.X + m_closeBox.Width &&
                      point.y >= m_closeBox.Y && point.y < m_closeBox.Y + m_closeBox.Height;
  if (inside && !m_closeHovered) {
    m_closeHovered = 1;
    Repaint();
    // A leave request is used up by one WM_MOUSELEAVE, so it is made again each time the mouse
    // enters the cross. Leaving the window straight from the cross brings no further move message
    // to clear the hover.
    TrackMouseEvent(&m_mouseTracking);
  } else if (!inside && m_closeHovered) {
    m_closeHovered = 0;
    Repaint();
  }
}

void ZephPluginGDIPopup::OnMouseLeave() {
  if (!m_closeHovered) return;
  m_closeHovered = 0;
  Repaint();
}

void ZephPluginGDIPopup::OnLeftButtonUp() {
  // The click position is not tested; the hover state kept by OnMouseMove decides.
  if (m_closeHovered && m_window) DestroyWindow(m_window);
}

void ZephPluginGDIPopup::OnDestroy() {
  // The property must go while the handle is still known. The object itself lives on and can be
  // displayed again.
  RemovePropW(m_window, kPropertyName);
  m_window = nullptr;
}

void ZephPluginGDIPopup::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(m_window, &paint);
  // Drawing needs both cross images and both renderers. Without them BeginPaint and EndPaint still
  // validate the window, so WM_PAINT does not keep coming back.
  if (dc && m_closeImage && m_closeImageHovered && m_titleRenderer && m_messageRenderer) {
    RECT client{};
    GetClientRect(m_window, &client);
    const INT width = client.right - client.left;
    const INT height = client.bottom - client.top;
    // Drawn off screen and copied in one operation, so that the 10 ms slide
    // steps do not flicker.
    ZephPluginGDIDrawing surface(static_cast<unsigned long>(std::max(width, 0)),
                                 static_cast<unsigned long>(std::max(height, 0)), PixelFormat32bppARGB);
    Gdiplus::Graphics* graphics = surface.GetGraphics();
    if (graphics && graphics->GetLastStatus() == Gdiplus::Ok) {
      // GDI+ draws the right and bottom lines of a rectangle at x + width and y + height, so the
      // smaller frame keeps the outline inside the window.
      const Gdiplus::Rect frame(0, 0, width - 2, height - 2);
      Gdiplus::LinearGradientBrush gradient(frame, Gdiplus::Color(m_topColor), Gdiplus::Color(m_bottomColor),
                                            Gdiplus::LinearGradientModeVertical);
      gradient.SetWrapMode(Gdiplus::WrapModeTile);
      graphics->FillRectangle(&gradient, frame);
      if (m_fullyShown && m_mouseEntered) {
        graphics->DrawImage(m_closeHovered ? m_closeImageHovered : m_closeImage, m_closeBox);
      }
      Gdiplus::Pen outline(Gdiplus::Color(kOutlineColour), 1);
      graphics->DrawRectangle(&outline, frame);
      if (m_logo) graphics->DrawImage(m_logo, m_logoPosition.X + 6, m_logoPosition.Y + 6);
      if (m_kindIcon) graphics->DrawImage(m_kindIcon, m_kindIconPosition.X + 12, m_kindIconPosition.Y + 6);
      if (m_titleWrap.Width > 0) {
        m_titleRenderer->RenderWrapped(m_title, graphics, m_titlePosition.X + 3, m_titlePosition.Y + 3,
                                       m_titleWrap.Width, m_titleWrap.Height);
      } else {
        m_titleRenderer->Render(m_title, graphics, m_titlePosition.X + 3, m_titlePosition.Y + 3);
      }
      if (m_messageWrap.Width > 0) {
        m_messageRenderer->RenderWrapped(m_message, graphics, m_messagePosition.X + 3,
                                         m_messagePosition.Y + 3, m_messageWrap.Width, m_messageWrap.Height);
      } else {
        m_messageRenderer->Render(m_message, graphics, m_messagePosition.X + 3, m_messagePosition.Y + 3);
      }
      // This object uses the paint DC and goes out of scope before EndPaint releases it.
      Gdiplus::Graphics window(dc);
      window.DrawImage(surface.GetBitmap(), 0, 0);
    }
  }
  EndPaint(m_window, &paint);
}
