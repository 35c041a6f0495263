/*
 * Wraps Win32 calls for a window's client size, the desktop's work area and repaint requests in
 * plain integers. For a null window the size is 0 by 0 and the repaint request does nothing.
 */
#include "ZephPluginInfraWindowUtility.h"

void ZephPluginInfraGetClientSize(HWND window, int& width, int& height) {
  width = 0;
  height = 0;
  RECT client{};
  if (!window || !GetClientRect(window, &client)) return;
  width = client.right - client.left;
  height = client.bottom - client.top;
}

void ZephPluginInfraGetWorkArea(int& x, int& y, int& width, int& height) {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  x = area.left;
  y = area.top;
  width = area.right - area.left;
  height = area.bottom - area.top;
}

void ZephPluginInfraInvalidate(HWND window, int x, int y, int width, int height) {
  if (!window) return;
  const RECT area{x, y, x + width, y + height};
  InvalidateRect(window, &area, /*bErase=*/FALSE);
}
