#include "QORVisualizationRepositories.h"

#include "QORSettingRepository.h"

namespace {

QORSettingRepository* Get(const char* name) {
  return QORSettingRepository::GetRepository(name, 0, 1, nullptr);
}

}  // namespace

#define QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Kind)      \
  HRESULT QORSave##Kind##Repository() {                    \
    QORSettingRepository* r = Get(#Kind "Repository");     \
    return r ? r->SaveRepository(nullptr) : E_FAIL;        \
  }                                                        \
  HRESULT QORCommit##Kind##Repository() {                  \
    QORSettingRepository* r = Get(#Kind "Repository");     \
    return r ? r->Commit(0) : E_FAIL;                      \
  }                                                        \
  HRESULT QORRollback##Kind##Repository() {                \
    QORSettingRepository* r = Get(#Kind "Repository");     \
    return r ? r->Rollback() : E_FAIL;                     \
  }                                                        \
  HRESULT QORInitialize##Kind##Repository(int) {           \
    QORSettingRepository* r = Get(#Kind "Repository");     \
    return r ? r->ResetToAdminValues(nullptr, 0) : E_FAIL; \
  }

QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Visualization)
QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Linetype)
QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Thickness)
QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Vindral)

#define QOR_VINDRAL_INT(N, fallback)                            \
  int QORManageVindralRepository::QORGet##N() {                 \
    int32_t value = fallback;                                   \
    if (QORSettingRepository* r = Get("VindralRepository"))     \
      if (r->ReadSetting(#N, &value, 1) != 1) value = fallback; \
    return value;                                               \
  }                                                             \
  HRESULT QORManageVindralRepository::QORSet##N(int value) {    \
    QORSettingRepository* r = Get("VindralRepository");         \
    const int32_t stored = value;                               \
    return r ? r->WriteSetting(#N, &stored, 1, 0) : E_FAIL;     \
  }
#define QOR_VINDRAL_TEXT(N)                                                            \
  QORUnicodeString QORManageVindralRepository::QORGet##N() {                           \
    QORUnicodeString value;                                                            \
    if (QORSettingRepository* r = Get("VindralRepository")) r->ReadSetting(#N, value); \
    return value;                                                                      \
  }                                                                                    \
  HRESULT QORManageVindralRepository::QORSet##N(const QORUnicodeString& value) {       \
    QORSettingRepository* r = Get("VindralRepository");                                \
    return r ? r->WriteSetting(#N, value, 0) : E_FAIL;                                 \
  }

QOR_VINDRAL_INT(DynamicMode, 0)
QOR_VINDRAL_INT(TransitionFrames, 8)
QOR_VINDRAL_INT(PerformanceQualityMode, 1)
QOR_VINDRAL_INT(HardwareMode, 1)
QOR_VINDRAL_INT(DistributedRendering, 0)
QOR_VINDRAL_TEXT(HostNameValue)
QOR_VINDRAL_INT(PortValue, 5000)
QOR_VINDRAL_TEXT(LocalHostNameValue)
QOR_VINDRAL_INT(EnableCompression, 0)
QOR_VINDRAL_INT(CompressionRatio, 50)
QOR_VINDRAL_INT(DisableNoShowTranslation, 0)

HRESULT VisQualityRepository::Save() {
  QORSettingRepository* r = Get("VisQualityRepository");
  return r ? r->SaveRepository(nullptr) : E_FAIL;
}

HRESULT VisQualityRepository::Rollback() {
  QORSettingRepository* r = Get("VisQualityRepository");
  return r ? r->Rollback() : E_FAIL;
}

HRESULT VisQualityRepository::Init(int, int renderMode) {
  QORSettingRepository* r = Get("VisQualityRepository");
  if (!r) return E_FAIL;
  RETURN_IF_FAILED(r->ResetToAdminValues(nullptr, 0));
  const int32_t mode = renderMode;
  return r->WriteSetting("RenderMode", &mode, 1, 0);
}

HRESULT QORInitRPXRepository() { return Get("RPXRepository") ? S_OK : E_FAIL; }
