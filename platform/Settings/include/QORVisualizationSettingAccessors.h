// The kernel's direct accessors of the visualization settings: QORGet
// followed by the setting's name gives its current value in
// "VisualizationRepository", or the kernel's default while none is stored or
// the repository is unavailable. Booleans come as 0 or 1, colours as three
// components 0 to 255.
#pragma once

#include <cstdint>

#include "QORSettingsExport.h"
#include "QORVisualizationSettingTable.h"

#define QOR_VIS_ACCESSOR_BOOL(N) QOR_SETTINGS_API unsigned char QORGet##N();
#define QOR_VIS_ACCESSOR_INT(N) QOR_SETTINGS_API int QORGet##N();
#define QOR_VIS_ACCESSOR_REAL(N) QOR_SETTINGS_API float QORGet##N();
#define QOR_VIS_ACCESSOR_COLOR(N) \
  QOR_SETTINGS_API void QORGet##N(unsigned int& red, unsigned int& green, unsigned int& blue);
#define QOR_VIS_ACCESSOR_Bool(N) QOR_VIS_ACCESSOR_BOOL(N)
#define QOR_VIS_ACCESSOR_BoolW(N) QOR_VIS_ACCESSOR_BOOL(N)
#define QOR_VIS_ACCESSOR_Occlusion(N) QOR_VIS_ACCESSOR_BOOL(N)
#define QOR_VIS_ACCESSOR_Int(N) QOR_VIS_ACCESSOR_INT(N)
#define QOR_VIS_ACCESSOR_FsaaCode(N) QOR_VIS_ACCESSOR_INT(N)
#define QOR_VIS_ACCESSOR_SliCode(N) QOR_VIS_ACCESSOR_INT(N)
#define QOR_VIS_ACCESSOR_TransparencyCode(N) QOR_VIS_ACCESSOR_INT(N)
#define QOR_VIS_ACCESSOR_GraphicsApiCode(N) QOR_VIS_ACCESSOR_INT(N)
#define QOR_VIS_ACCESSOR_BackFaceCode(N) QOR_VIS_ACCESSOR_INT(N)
#define QOR_VIS_ACCESSOR_Retired(N) QOR_VIS_ACCESSOR_INT(N)
#define QOR_VIS_ACCESSOR_Real(N) QOR_VIS_ACCESSOR_REAL(N)
#define QOR_VIS_ACCESSOR_Color(N) QOR_VIS_ACCESSOR_COLOR(N)
#define QOR_VIS_ACCESSOR_ColorRW(N) QOR_VIS_ACCESSOR_COLOR(N)
#define QOR_VIS_ACCESSOR(kind, N, d0, d1, d2) QOR_VIS_ACCESSOR_##kind(N)

QOR_VIS_SETTING_ATTRIBUTES(QOR_VIS_ACCESSOR)

// Settings of the kernel that no automation attribute carries.
#define QOR_VIS_KERNEL_SETTINGS(X)                      \
  X(Bool, HiddenObjectsHighlightActivation, 0, 0, 0)    \
  X(Bool, HiddenObjectsPreHighlightActivation, 0, 0, 0) \
  X(Bool, TightReframeModeActivation, 0, 0, 0)          \
  X(Bool, GPUPicking, 1, 0, 0)                          \
  X(Int, FastGPUPicking, 0, 0, 0)                       \
  X(Int, UndoMode, 1, 0, 0)                             \
  X(Bool, LightSceneGraph, 0, 0, 0)                     \
  X(Int, LinkedGPUState, 0, 0, 0)                       \
  X(Int, SharpeSmoothEdgesRatio, 0, 0, 0)

QOR_VIS_KERNEL_SETTINGS(QOR_VIS_ACCESSOR)
