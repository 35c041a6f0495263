// Internal interface of the visualization setting component: for every
// visualization setting X, GetX and SetX of its value, GetXInfo of its
// information and SetXLock of its lock, each reading or writing the setting
// in the repository "VisualizationRepository". Values: Booleans as bool,
// integers and codes as int32_t, reals as float, colours as three int32_t.
//
// Each operation returns S_OK, or a failure code with its outputs untouched
// (E_FAIL when the repository is unavailable or refuses the write).
#pragma once

#include <cstdint>

#include "QORBaseUnknown.h"
#include "QORSettingInfo.h"
#include "QORSettingsExport.h"
#include "QORVisualizationSettingTable.h"

QOR_SETTINGS_API extern const IID IID_QORIVizVisualizationSettingAtt;

#define QOR_VIS_INTERNAL_BOOL(N)           \
  virtual HRESULT Get##N(bool& value) = 0; \
  virtual HRESULT Set##N(bool value) = 0;
#define QOR_VIS_INTERNAL_INT(N)               \
  virtual HRESULT Get##N(int32_t& value) = 0; \
  virtual HRESULT Set##N(int32_t value) = 0;
#define QOR_VIS_INTERNAL_REAL(N)            \
  virtual HRESULT Get##N(float& value) = 0; \
  virtual HRESULT Set##N(float value) = 0;
#define QOR_VIS_INTERNAL_COLOR(N)                                          \
  virtual HRESULT Get##N(int32_t& red, int32_t& green, int32_t& blue) = 0; \
  virtual HRESULT Set##N(int32_t red, int32_t green, int32_t blue) = 0;
#define QOR_VIS_INTERNAL_VALUE_Bool(N) QOR_VIS_INTERNAL_BOOL(N)
#define QOR_VIS_INTERNAL_VALUE_BoolW(N) QOR_VIS_INTERNAL_BOOL(N)
#define QOR_VIS_INTERNAL_VALUE_Occlusion(N) QOR_VIS_INTERNAL_BOOL(N)
#define QOR_VIS_INTERNAL_VALUE_Int(N) QOR_VIS_INTERNAL_INT(N)
#define QOR_VIS_INTERNAL_VALUE_FsaaCode(N) QOR_VIS_INTERNAL_INT(N)
#define QOR_VIS_INTERNAL_VALUE_SliCode(N) QOR_VIS_INTERNAL_INT(N)
#define QOR_VIS_INTERNAL_VALUE_TransparencyCode(N) QOR_VIS_INTERNAL_INT(N)
#define QOR_VIS_INTERNAL_VALUE_GraphicsApiCode(N) QOR_VIS_INTERNAL_INT(N)
#define QOR_VIS_INTERNAL_VALUE_BackFaceCode(N) QOR_VIS_INTERNAL_INT(N)
#define QOR_VIS_INTERNAL_VALUE_Retired(N) QOR_VIS_INTERNAL_INT(N)
#define QOR_VIS_INTERNAL_VALUE_Real(N) QOR_VIS_INTERNAL_REAL(N)
#define QOR_VIS_INTERNAL_VALUE_Color(N) QOR_VIS_INTERNAL_COLOR(N)
#define QOR_VIS_INTERNAL_VALUE_ColorRW(N) QOR_VIS_INTERNAL_COLOR(N)

#define QOR_VIS_INTERNAL_DECLARE(kind, N, d0, d1, d2)                                      \
  QOR_VIS_INTERNAL_VALUE_##kind(N) virtual HRESULT Get##N##Info(QORSettingInfo& info) = 0; \
  virtual HRESULT Set##N##Lock(bool locked) = 0;

class QOR_SETTINGS_API QORIVizVisualizationSettingAtt : public QORBaseUnknown {
 public:
  QOR_VIS_SETTING_ATTRIBUTES(QOR_VIS_INTERNAL_DECLARE)

  // The Boolean form of the transparency setting, kept with the back-face
  // culling setting: off writes code 0, on keeps a non-zero code and turns 0
  // into 1.
  virtual HRESULT SetBackFaceTransparencyModeEnabled(bool enabled) = 0;

 protected:
  ~QORIVizVisualizationSettingAtt() override;
};
