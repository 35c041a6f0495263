// Move-only owners of the operating-system resources this library holds for
// the length of one call, on the family's one owner template. Internal; never
// part of an exported interface.
#pragma once

#include <windows.h>

#include <utility>

#include "ZephPluginUnique.h"

// Each traits type supplies an empty value, a validity test and the call that frees its resource.
// Kernel handles need two tests, as some Windows functions report failure with null and others
// with INVALID_HANDLE_VALUE.
struct ZephPluginGDIHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Free(Type h) { CloseHandle(h); }
};

struct ZephPluginGDIViewTraits {
  using Type = const void*;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type p) { return p != nullptr; }
  // Takes the address at which the view was mapped.
  static void Free(Type p) { UnmapViewOfFile(p); }
};

struct ZephPluginGDIDCTraits {
  using Type = HDC;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  // Suits contexts from CreateDCW; one from GetDC needs ReleaseDC instead.
  static void Free(Type h) { DeleteDC(h); }
};

struct ZephPluginGDIRegionTraits {
  using Type = HRGN;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  // A region accepted by SetWindowRgn belongs to the window and must be released from its owner
  // first.
  static void Free(Type h) { DeleteObject(h); }
};

struct ZephPluginGDIModuleTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  // Only for handles that hold a reference, such as those from LoadLibraryExW, not
  // GetModuleHandleW.
  static void Free(Type h) { FreeLibrary(h); }
};

using ZephPluginGDIUniqueHandle = ZephPluginUnique<ZephPluginGDIHandleTraits>;
using ZephPluginGDIUniqueView = ZephPluginUnique<ZephPluginGDIViewTraits>;
using ZephPluginGDIUniqueDC = ZephPluginUnique<ZephPluginGDIDCTraits>;
using ZephPluginGDIUniqueRegion = ZephPluginUnique<ZephPluginGDIRegionTraits>;
using ZephPluginGDIUniqueModule = ZephPluginUnique<ZephPluginGDIModuleTraits>;
