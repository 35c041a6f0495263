// ZephPluginInfraPopup: the plug-in's error pop-up. It appears in the
// bottom-right corner of the work area with the installation's logo, a bold
// title, a kind icon, the message and a close box, fades in and stays until
// its close box is clicked. It never outgrows the work area: a title wider
// than it is cut to one line, a message wider or taller is wrapped and cut,
// each ending in an ellipsis when cut, and only as much of either as could
// show is ever measured or drawn.
//
// Thread-bound: create, show and destroy it on one thread that dispatches
// messages. GDI+ must be started while it lives.
#pragma once

#include <atomic>

#include "ZephPluginInfraGDIPlus.h"
#include "ZephPluginString.h"
#include "ZephPluginWindow.h"

class ZephPluginInfraImage;
class ZephPluginInfraTextRenderer;
class ZephPluginTimer;

class ZephPluginInfraPopup : public ZephPluginWindow {
 public:
  enum Kind : int { KindWarning = 1, KindError = 2, KindQuestion = 3, KindInformation = 4 };
  struct Box {
    int x, y, width, height;
  };

  // Loads the logo and close images from the installation's
  // resources\graphic folder; a missing image has size 0 by 0.
  ZephPluginInfraPopup();
  ~ZephPluginInfraPopup() override;

  // Replaces any window of this pop-up by a new one that fades in. Any other
  // kind shows no icon. The new window, or null when there is no renderer or
  // the window could not be made.
  HWND Show(const ZephPluginString& title, const ZephPluginString& message, int kind);

  long long OnMessage(HWND window, unsigned message, unsigned long long wParam, long long lParam,
                      bool& callDefault) override;

  // The current window; null before Show and once it is closed.
  HWND GetWindow() const { return m_window; }
  float GetOpacity() const { return m_opacity; }
  bool IsCloseHovered() const { return m_closeHovered; }
  bool IsFading() const { return m_fadeTimer != nullptr; }
  Box GetTitleBox() const { return m_title; }
  Box GetMessageBox() const { return m_message; }
  Box GetLogoBox() const { return m_logo; }
  Box GetIconBox() const { return m_icon; }
  Box GetCloseBox() const { return m_close; }
  const ZephPluginString& GetRoot() const { return m_root; }
  const ZephPluginString& GetTitleText() const { return m_titleText; }
  const ZephPluginString& GetMessageText() const { return m_messageText; }
  // What the window shows of the title and the message: the texts, or as much
  // of them as fits followed by an ellipsis.
  const ZephPluginString& GetShownTitleText() const { return m_shownTitle; }
  const ZephPluginString& GetShownMessageText() const { return m_shownMessage; }

 private:
  static void FadeCB(void* popup);
  void Paint(HWND window);
  void StopFade();
  void SetHovered(bool hovered);

  ZephPluginString m_root;
  ZephPluginInfraTextRenderer* m_titleRenderer;
  Box m_title;
  ZephPluginInfraTextRenderer* m_messageRenderer;
  Box m_message;
  ZephPluginInfraImage* m_logoImage;
  Box m_logo;
  ZephPluginInfraImage* m_iconImage;
  Box m_icon;
  ZephPluginInfraImage* m_closeHoveredImage;
  ZephPluginInfraImage* m_closeImage;
  Box m_close;
  int m_width;
  int m_height;
  ZephPluginString m_titleText;
  ZephPluginString m_messageText;
  ZephPluginString m_shownTitle;
  ZephPluginString m_shownMessage;
  // The box a shown text is wrapped in; 0 by 0 for one unwrapped line.
  Box m_titleWrap;
  Box m_messageWrap;
  ZephPluginTimer* m_fadeTimer;
  // Written by the fade tick on the timer's thread.
  std::atomic<float> m_opacity;
  bool m_closeHovered;
  HWND m_window;
};
