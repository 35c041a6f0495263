// Window and screen measures the plug-in's drawing code shares.
#pragma once

#include <windows.h>

// The client size of `window`; 0 by 0 without a window or when it cannot be read.
void ZephPluginInfraGetClientSize(HWND window, int& width, int& height);
// The work area of the primary screen.
void ZephPluginInfraGetWorkArea(int& x, int& y, int& width, int& height);
// Invalidates (x, y, width, height) of `window` without erasing.
void ZephPluginInfraInvalidate(HWND window, int x, int y, int width, int height);
