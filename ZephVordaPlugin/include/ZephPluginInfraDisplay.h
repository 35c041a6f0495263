// ZephPluginInfraDisplay: paints the plug-in window while the viewer does not
// cover it: an animated logo, an animated progress strip while loading, and
// one line of text ("Loading ...", a percentage, an error), scaled down
// uniformly to fit and centred. The animation ticks on a multimedia timer.
// GDI+ must be started while the display lives.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"

class ZephPluginInfraDisplayLogoAnimation;
class ZephPluginInfraDisplayProgressAnimation;
class ZephPluginInfraTextRenderer;
class ZephPluginTimer;

class ZephPluginInfraDisplay {
 public:
  // Loads the images under the installation root.
  ZephPluginInfraDisplay();
  virtual ~ZephPluginInfraDisplay();
  ZephPluginInfraDisplay(const ZephPluginInfraDisplay&) = delete;
  ZephPluginInfraDisplay& operator=(const ZephPluginInfraDisplay&) = delete;

  // Moves the window property "ZephPluginInfraDisplay" to `window` (none for
  // null).
  void Attach(HWND window);
  // Stores the text and starts the animation timer when none runs (50 ms, or
  // 5000 ms with "debuggerMode" set).
  void StartAnimation(const ZephPluginString& text);
  // Stops the timer, rewinds both strips and stores the text.
  void StopAnimation(const ZephPluginString& text);
  // Paints the window's update area; 0 means the client width or height.
  void Paint(int width, int height);
  // Paints the whole content, laid out as in a window of `width` by `height`
  // device pixels, into `dc` at (x, y), in its logical units: how the control
  // draws itself into a container's device context. Exactly the area the
  // device context shows is painted, in every mapping mode and world
  // transform (ZephPluginInfraDrawing::PaintOnDevice, whose answers it
  // gives); E_INVALIDARG for a size of 0 or without a device context.
  HRESULT PaintOn(HDC dc, int x, int y, int width, int height);

  // A copy: the text may change on another thread.
  ZephPluginString GetText() const;
  bool IsAnimating() const { return m_timer != nullptr; }
  unsigned GetTickDelay() const { return m_tickDelay; }
  // Where the last paint put the content, in window pixels.
  void GetContentRect(int& x, int& y, int& width, int& height) const;
  ZephPluginInfraDisplayLogoAnimation* GetLogo() const { return m_logo; }
  ZephPluginInfraDisplayProgressAnimation* GetProgress() const { return m_progress; }
  // One animation step, as the timer does it.
  static void Tick(void* display);

 private:
  void InvalidateContent();

  HWND m_window;
  ZephPluginTimer* m_timer;
  unsigned m_tickDelay;
  ZephPluginString m_text;
  int m_contentX, m_contentY, m_contentWidth, m_contentHeight;
  ZephPluginInfraDisplayLogoAnimation* m_logo;
  ZephPluginInfraDisplayProgressAnimation* m_progress;
  ZephPluginInfraTextRenderer* m_renderer;
};
