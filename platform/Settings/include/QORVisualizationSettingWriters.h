// The kernel's direct writers of the visualization settings: QORSet followed
// by the setting's name writes the user's value into
// "VisualizationRepository" (Booleans: any non-zero value is true; colours:
// three components). Each returns the repository's code: E_FAIL when it is
// unavailable or the administrator locked the setting.
#pragma once

#include "QORSettingsExport.h"
#include "QORTypes.h"
#include "QORVisualizationSettingAccessors.h"

#define QOR_VIS_WRITER_BOOL(N) QOR_SETTINGS_API HRESULT QORSet##N(int value);
#define QOR_VIS_WRITER_INT(N) QOR_SETTINGS_API HRESULT QORSet##N(int value);
#define QOR_VIS_WRITER_REAL(N) QOR_SETTINGS_API HRESULT QORSet##N(float value);
#define QOR_VIS_WRITER_COLOR(N) \
  QOR_SETTINGS_API HRESULT QORSet##N(unsigned int red, unsigned int green, unsigned int blue);
#define QOR_VIS_WRITER_Bool(N) QOR_VIS_WRITER_BOOL(N)
#define QOR_VIS_WRITER_BoolW(N) QOR_VIS_WRITER_BOOL(N)
#define QOR_VIS_WRITER_Occlusion(N) QOR_VIS_WRITER_BOOL(N)
#define QOR_VIS_WRITER_Int(N) QOR_VIS_WRITER_INT(N)
#define QOR_VIS_WRITER_FsaaCode(N) QOR_VIS_WRITER_INT(N)
#define QOR_VIS_WRITER_SliCode(N) QOR_VIS_WRITER_INT(N)
#define QOR_VIS_WRITER_TransparencyCode(N) QOR_VIS_WRITER_INT(N)
#define QOR_VIS_WRITER_GraphicsApiCode(N) QOR_VIS_WRITER_INT(N)
#define QOR_VIS_WRITER_BackFaceCode(N) QOR_VIS_WRITER_INT(N)
#define QOR_VIS_WRITER_Retired(N) QOR_VIS_WRITER_INT(N)
#define QOR_VIS_WRITER_Real(N) QOR_VIS_WRITER_REAL(N)
#define QOR_VIS_WRITER_Color(N) QOR_VIS_WRITER_COLOR(N)
#define QOR_VIS_WRITER_ColorRW(N) QOR_VIS_WRITER_COLOR(N)
#define QOR_VIS_WRITER(kind, N, d0, d1, d2) QOR_VIS_WRITER_##kind(N)

QOR_VIS_SETTING_ATTRIBUTES(QOR_VIS_WRITER)
QOR_VIS_KERNEL_SETTINGS(QOR_VIS_WRITER)
