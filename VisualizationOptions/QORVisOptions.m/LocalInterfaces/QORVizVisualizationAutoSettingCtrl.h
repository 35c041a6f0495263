// Automation controller of the visualization settings: a data extension of
// the platform's setting component "QORVizVisualizationSettingCtrl" that
// serves VelmoVisualizationSettingAtt. Each attribute method converts between
// automation values and the component's internal ones and makes one call on
// the component's internal interface; writers record the setting's name, and
// SaveRepository replays the recorded names into the open viewers once the
// repository is saved.
#pragma once

#include "QORIVizVisualizationSettingAtt.h"
#include "QORListValQORUnicodeString.h"
#include "QORSysAutoSettingController.h"
#include "VelmoVisualizationSettingAtt.h"

class QORVizVisualizationAutoSettingCtrl : public QORSysAutoSettingController,
                                           public VelmoVisualizationSettingAtt {
 public:
  QORVizVisualizationAutoSettingCtrl();

  HRESULT QueryInterface(const IID& iid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT get_Application(QORBaseUnknown** application) override;
  HRESULT get_Parent(QORBaseUnknown** parent) override;
  HRESULT get_Name(BSTR* name) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT GetItem(BSTR name, QORBaseUnknown** item) override;
  HRESULT Commit() override;
  HRESULT Rollback() override;
  HRESULT ResetToAdminValues() override;
  HRESULT ResetToAdminValuesByName(const SAFEARRAY* names) override;
  // Saves the repository; on success replays the recorded names into the
  // viewers and forgets them. A failed save returns its code and keeps them.
  HRESULT SaveRepository() override;

#define QOR_VELMO_OVERRIDE_GETPUT(N, T) \
  HRESULT get_##N(T* value) override;   \
  HRESULT put_##N(T value) override;
#define QOR_VELMO_OVERRIDE_COLOR(N)                            \
  HRESULT Get##N(long* red, long* green, long* blue) override; \
  HRESULT Set##N(long red, long green, long blue) override;
#define QOR_VELMO_OVERRIDE_ENABLED(N)                     \
  HRESULT get_##N##Enabled(VARIANT_BOOL* value) override; \
  HRESULT put_##N##Enabled(VARIANT_BOOL value) override;
#define QOR_VELMO_OVERRIDE_INFOLOCK(N)                                                   \
  HRESULT Get##N##Info(BSTR* adminLevel, BSTR* locked, VARIANT_BOOL* modified) override; \
  HRESULT Set##N##Lock(VARIANT_BOOL locked) override;
#define QOR_VELMO_OVERRIDE_Bool(N) QOR_VELMO_OVERRIDE_GETPUT(N, VARIANT_BOOL) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_Occlusion(N) \
  QOR_VELMO_OVERRIDE_GETPUT(N, VARIANT_BOOL) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_Int(N) QOR_VELMO_OVERRIDE_GETPUT(N, long) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_FsaaCode(N) QOR_VELMO_OVERRIDE_GETPUT(N, long) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_SliCode(N) QOR_VELMO_OVERRIDE_GETPUT(N, long) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_Retired(N) QOR_VELMO_OVERRIDE_GETPUT(N, long) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_Real(N) QOR_VELMO_OVERRIDE_GETPUT(N, double) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_Color(N) QOR_VELMO_OVERRIDE_COLOR(N) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_ColorRW(N) QOR_VELMO_OVERRIDE_COLOR(N)
#define QOR_VELMO_OVERRIDE_BoolW(N)             \
  HRESULT put_##N(VARIANT_BOOL value) override; \
  QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_TransparencyCode(N) \
  QOR_VELMO_OVERRIDE_ENABLED(N) QOR_VELMO_OVERRIDE_GETPUT(N, long) QOR_VELMO_OVERRIDE_INFOLOCK(N)
#define QOR_VELMO_OVERRIDE_GraphicsApiCode(N) QOR_VELMO_OVERRIDE_TransparencyCode(N)
#define QOR_VELMO_OVERRIDE_BackFaceCode(N) QOR_VELMO_OVERRIDE_TransparencyCode(N)
#define QOR_VELMO_OVERRIDE(kind, N, d0, d1, d2) QOR_VELMO_OVERRIDE_##kind(N)

  QOR_VIS_SETTING_ATTRIBUTES(QOR_VELMO_OVERRIDE)

  // Sorts the names into the display, culling, gravity, colour and accuracy
  // groups and runs each group's applier once, in that order. Always S_OK;
  // the list is not changed.
  static HRESULT ApplyModifiedSettings(const QORListValQORUnicodeString& names);
  // Each reads its group through a new component and pushes it into the open
  // viewers; the creation's code when no component can be made, else S_OK.
  static HRESULT ApplyDisplaySettings();
  static HRESULT ApplyCullingSettings();
  static HRESULT ApplyGravitySettings();
  static HRESULT ApplyColorSettings();

  // The names recorded since the last successful SaveRepository.
  const QORListValQORUnicodeString& GetModifiedSettingNames() const { return _modifiedSettingNames; }

 protected:
  ~QORVizVisualizationAutoSettingCtrl() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  using Internal = QORVar<QORIVizVisualizationSettingAtt, &IID_QORIVizVisualizationSettingAtt>;
  // The component's internal interface; a failure code (or S_OK with no
  // interface) when it does not answer.
  HRESULT QueryInternal(Internal& internal);
  void Record(const char* name) { _modifiedSettingNames.Append(name); }

  QORListValQORUnicodeString _modifiedSettingNames;
};
