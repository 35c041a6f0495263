// ZephPluginWindow: a window of the class "ZephPluginWindow" whose messages go
// to an overridable handler (by default a delegate function). Thread-bound: use
// it on the thread that created the window.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginWindow {
 public:
  using DelegateFn = long long (*)(void* data, HWND window, unsigned message, unsigned long long wParam,
                                   long long lParam, bool& callDefault);

  // Flags of Create.
  static constexpr unsigned kPopup = 1;    // pop-up tool window
  static constexpr unsigned kTopmost = 2;  // topmost band
  static constexpr unsigned kLayered = 4;  // layered, starts fully transparent

  // Registers the window class with the first window object of the process.
  ZephPluginWindow();
  // Destroys the window when there is one and forgets the delegate.
  virtual ~ZephPluginWindow();
  ZephPluginWindow(const ZephPluginWindow&) = delete;
  ZephPluginWindow& operator=(const ZephPluginWindow&) = delete;

  // The existing window when already created; otherwise a new visible
  // top-level window; null on failure.
  HWND Create(const ZephPluginString& title, unsigned flags, int x, int y, unsigned width, unsigned height);
  void Delegate(DelegateFn fn, void* data);
  // Default: leaves callDefault true and returns the delegate's result (0
  // without a delegate).
  virtual long long OnMessage(HWND window, unsigned message, unsigned long long wParam, long long lParam,
                              bool& callDefault);
  void Destroy();
  // A message loop on the calling thread until the quit message; its exit code.
  int RunLoop();
  // Posts the quit message with `code` to the calling thread.
  void ExitLoop(int code);
  // Alpha = level * 255 for 0 <= level <= 1 on a layered window; otherwise nothing.
  void SetTransparencyLevel(float level);
  // Invalidates the whole client area without erasing.
  void Update();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window;
  TRACKMOUSEEVENT m_track;
  DelegateFn m_delegate;
  void* m_delegateData;
};
