// The repositories of the visualization settings infrastructure, each
// handled as a whole: "VisualizationRepository", "LinetypeRepository",
// "ThicknessRepository" and the ray-tracing renderer's "VindralRepository".
// Save writes the repository to its storage, Commit sets its rollback point,
// Rollback returns to it, Initialize drops the user's values (back to the
// administrator's). Each returns the repository's code, E_FAIL when the
// repository is unavailable.
#pragma once

#include <cstdint>
#include <vector>

#include "QORSettingRepository.h"
#include "QORSettingsExport.h"
#include "QORString.h"
#include "QORTypes.h"

#define QOR_DECLARE_SETTING_REPOSITORY_FUNCTIONS(Kind)    \
  QOR_SETTINGS_API HRESULT QORSave##Kind##Repository();   \
  QOR_SETTINGS_API HRESULT QORCommit##Kind##Repository(); \
  QOR_SETTINGS_API HRESULT QORRollback##Kind##Repository();

QOR_DECLARE_SETTING_REPOSITORY_FUNCTIONS(Visualization)
QOR_DECLARE_SETTING_REPOSITORY_FUNCTIONS(Linetype)
QOR_DECLARE_SETTING_REPOSITORY_FUNCTIONS(Thickness)
QOR_DECLARE_SETTING_REPOSITORY_FUNCTIONS(Vindral)

QOR_SETTINGS_API HRESULT QORInitializeLinetypeRepository(int level);
QOR_SETTINGS_API HRESULT QORInitializeThicknessRepository(int level);
QOR_SETTINGS_API HRESULT QORInitializeVindralRepository(int level);

// The pages of the visualization settings in the options dialog, each
// holding its own part of "VisualizationRepository".
enum QORVisualizationSettingPage {
  QORVisualizationPagePerformances = 1,
  QORVisualizationPageNavigation = 2,
  QORVisualizationPageVisualization = 3,
};
// Drops the user's values of the settings of one page (the other pages keep
// theirs). E_INVALIDARG for an unknown page, E_FAIL when the repository is
// unavailable.
QOR_SETTINGS_API HRESULT QORInitializeVisualizationRepository(int level, int page);
// The settings of a page, null-terminated; null for an unknown page.
QOR_SETTINGS_API const char* const* QORGetVisualizationPageSettings(int page);

// The ray-tracing renderer's settings in "VindralRepository". Getters give
// the stored value or the renderer's default; setters write the user's value
// (E_FAIL when the repository is unavailable or the key is locked).
class QOR_SETTINGS_API QORManageVindralRepository {
 public:
#define QOR_VINDRAL_INT(N) \
  static int QORGet##N();  \
  static HRESULT QORSet##N(int value);
#define QOR_VINDRAL_TEXT(N)            \
  static QORUnicodeString QORGet##N(); \
  static HRESULT QORSet##N(const QORUnicodeString& value);
  QOR_VINDRAL_INT(DynamicMode)
  QOR_VINDRAL_INT(TransitionFrames)
  QOR_VINDRAL_INT(PerformanceQualityMode)
  QOR_VINDRAL_INT(HardwareMode)
  QOR_VINDRAL_INT(DistributedRendering)
  QOR_VINDRAL_TEXT(HostNameValue)
  QOR_VINDRAL_INT(PortValue)
  QOR_VINDRAL_TEXT(LocalHostNameValue)
  QOR_VINDRAL_INT(EnableCompression)
  QOR_VINDRAL_INT(CompressionRatio)
  QOR_VINDRAL_INT(DisableNoShowTranslation)
#undef QOR_VINDRAL_INT
#undef QOR_VINDRAL_TEXT

 private:
  QORManageVindralRepository() = delete;
};

// The quality repository of the new quality management ("VisQualityRepository").
class VisQualityParameterData;

class QOR_SETTINGS_API VisQualityRepository {
 public:
  // The setting repository holding overrides, presets and their locks; null
  // when unavailable.
  static QORSettingRepository* GetRepository();
  // Lock name of one parameter's override in a mode, or of the whole
  // override set of the mode for an empty parameter.
  static QORString GetParamOverrideLockName(const QORString& parameter, int mode);
  static QORString GetUserPresetLockName(int mode);
  // The overridden parameter names of a mode (empty when none or unavailable).
  static std::vector<QORString> GetOverrideParameters(int mode);
  static HRESULT SetOverrideParameters(const std::vector<QORString>& names, int mode);
  // The override values of a mode; E_FAIL (data untouched) when unavailable.
  static HRESULT GetOverrideData(int mode, VisQualityParameterData& data);
  static HRESULT SetOverrideData(int mode, const VisQualityParameterData& data);
  // User presets of a mode by slot (8 to 17): active flag, name and values.
  // Readers give false, an empty name or empty data for a slot never
  // written; writers E_FAIL when the repository is unavailable.
  static bool GetIsActive(int slot, int mode);
  static HRESULT SetIsActive(int slot, bool active, int mode);
  static QORString GetPresetName(int slot, int mode);
  static HRESULT SetPresetName(int slot, const QORString& name, int mode);
  static VisQualityParameterData GetPresetData(int slot, int mode);
  static HRESULT SetPresetData(int slot, const VisQualityParameterData& data, int mode);
  // The tab shown last: 0 rasterizer, 1 ray tracing.
  static int GetLastSelectedPage();
  static HRESULT SetLastSelectedPage(int page);
  // Each E_FAIL when the repository is unavailable.
  static HRESULT Save();
  static HRESULT Rollback();
  // Back to the administrator's values; the render mode (1 rasterizer static,
  // 2 rasterizer dynamic, 4 ray tracing static, 5 ray tracing dynamic)
  // becomes the current one.
  static HRESULT Init(int level, int renderMode);

 private:
  VisQualityRepository() = delete;
};

// Makes sure the representation (rpx) settings are loaded; E_FAIL when their
// repository "RPXRepository" is unavailable.
QOR_SETTINGS_API HRESULT QORInitRPXRepository();
