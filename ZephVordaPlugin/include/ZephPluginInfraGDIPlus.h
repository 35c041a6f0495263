// GDI+'s wrapper classes; its header needs the COM stream declarations that
// WIN32_LEAN_AND_MEAN leaves out.
#pragma once

// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on
