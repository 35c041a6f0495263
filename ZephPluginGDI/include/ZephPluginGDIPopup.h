// ZephPluginGDIPopup: a notification that slides up from the bottom-right
// corner of the work area with a logo, a title, a message with the system icon
// of its kind and a close box, holds for three seconds and slides away, or
// stays until closed once the mouse has entered it. It never outgrows the
// work area: a title too wide is cut to one line, a message too wide or tall
// wrapped and cut, each ending in an ellipsis when cut, and only as much of
// either as could show is measured or drawn.
//
// The window and its timers belong to the thread that called Display, which
// must dispatch messages. GDI+ must be started (ZephPluginGDIInitializer)
// while the object lives. Keep the object alive while its window exists:
// destroying it earlier destroys the window when called on the window's
// thread, and otherwise detaches the window from the object.
#pragma once

#include "ZephPluginGDIExport.h"
#include "ZephPluginGDIPlus.h"
#include "ZephPluginGDITextRenderer.h"
#include "ZephPluginString.h"

class ZEPHPLUGINGDI_API ZephPluginGDIPopup {
 public:
  // Loads the images from the installation's resources\graphic folder (next to
  // this library, or above its code\bin folder) and makes the renderers.
  ZephPluginGDIPopup();
  virtual ~ZephPluginGDIPopup();

  ZephPluginGDIPopup(const ZephPluginGDIPopup&) = delete;
  ZephPluginGDIPopup& operator=(const ZephPluginGDIPopup&) = delete;

  // Replaces any window of this pop-up by a new one, hidden just below the
  // work area, which starts sliding in. `kind` is "WARNING", "QUESTION",
  // "ERROR" or "INFORMATION" (exact case) for an icon, anything else for none.
  // The new window, or null when none could be made (no window class or
  // renderer). Without a usable font the window shows no text.
  HWND Display(const ZephPluginString& title, const ZephPluginString& message, const ZephPluginString& kind);

 private:
  static LRESULT CALLBACK WindowProcGlobal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnMouseMove(POINTS point);
  void OnMouseLeave();
  void OnLeftButtonUp();
  void OnDestroy();
  // Clips the window to its part above the work area's bottom.
  void ClipToWorkArea(const RECT& window, const RECT& workArea);
  void Repaint();

  HWND m_window;
  Gdiplus::ARGB m_bottomColor;
  Gdiplus::ARGB m_topColor;
  ZephPluginGDITextRenderer* m_titleRenderer;
  Gdiplus::Point m_titlePosition;
  Gdiplus::Size m_titleBox;
  ZephPluginGDITextRenderer* m_messageRenderer;
  Gdiplus::Point m_messagePosition;
  Gdiplus::Size m_messageBox;
  Gdiplus::Bitmap* m_logo;
  Gdiplus::Point m_logoPosition;
  Gdiplus::Size m_logoBox;
  Gdiplus::Bitmap* m_kindIcon;
  Gdiplus::Point m_kindIconPosition;
  Gdiplus::Size m_kindIconBox;
  Gdiplus::Bitmap* m_closeImage;
  Gdiplus::Bitmap* m_closeImageHovered;
  Gdiplus::RectF m_closeBox;
  int m_closeHovered;
  int m_fullyShown;
  int m_mouseEntered;
  TRACKMOUSEEVENT m_mouseTracking;
  ZephPluginString m_title;
  ZephPluginString m_message;
  // The rooms the shown title and message are wrapped in; 0 by 0 for one
  // unwrapped line.
  Gdiplus::Size m_titleWrap;
  Gdiplus::Size m_messageWrap;
};
