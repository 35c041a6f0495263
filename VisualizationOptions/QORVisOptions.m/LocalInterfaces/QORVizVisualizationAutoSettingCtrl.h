// Automation controller of the visualization settings: a data extension of
// the platform's setting component "QORVizVisualizationSettingCtrl", reached
// through the tie that answers VelmoVisualizationSettingAtt for the component
// (QORVizVisualizationAutoSettingCtrlTie.h). Each attribute method converts between
// automation values and the component's internal ones and makes one call on
// the component's internal interface; writers record the setting's name, and
// SaveRepository replays the recorded names into the open viewers once the
// repository is saved.
#pragma once

#include "QORIVizVisualizationSettingAtt.h"
#include "QORListValQORUnicodeString.h"
#include "QORSysAutoSettingController.h"
#include "VelmoVisualizationSettingAtt.h"

class QORVizVisualizationAutoSettingCtrl : public QORSysAutoSettingController {
 public:
  QORVizVisualizationAutoSettingCtrl();

  // The class's identifier (by which the tie asks the component for its
  // controller) and meta-class.
  static const IID& ClassId();
  static const QORMetaClass* MetaObject();
  const QORMetaClass* GetMetaObject() const override;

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

// A put of an integer or a real refuses a value its stored type (32-bit
// integer, float) cannot hold with E_INVALIDARG, before anything is written
// or recorded.
#define QOR_CTRL_DECLARE_GETPUT(N, T) \
  HRESULT get_##N(T* value);          \
  HRESULT put_##N(T value);
#define QOR_CTRL_DECLARE_COLOR(N)                     \
  HRESULT Get##N(long* red, long* green, long* blue); \
  HRESULT Set##N(long red, long green, long blue);
#define QOR_CTRL_DECLARE_ENABLED(N)              \
  HRESULT get_##N##Enabled(VARIANT_BOOL* value); \
  HRESULT put_##N##Enabled(VARIANT_BOOL value);
#define QOR_CTRL_DECLARE_INFOLOCK(N)                                            \
  HRESULT Get##N##Info(BSTR* adminLevel, BSTR* locked, VARIANT_BOOL* modified); \
  HRESULT Set##N##Lock(VARIANT_BOOL locked);
#define QOR_CTRL_DECLARE_Bool(N) QOR_CTRL_DECLARE_GETPUT(N, VARIANT_BOOL) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_Occlusion(N) QOR_CTRL_DECLARE_GETPUT(N, VARIANT_BOOL) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_Int(N) QOR_CTRL_DECLARE_GETPUT(N, long) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_FsaaCode(N) QOR_CTRL_DECLARE_GETPUT(N, long) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_SliCode(N) QOR_CTRL_DECLARE_GETPUT(N, long) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_Retired(N) QOR_CTRL_DECLARE_GETPUT(N, long) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_Real(N) QOR_CTRL_DECLARE_GETPUT(N, double) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_Color(N) QOR_CTRL_DECLARE_COLOR(N) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_ColorRW(N) QOR_CTRL_DECLARE_COLOR(N)
#define QOR_CTRL_DECLARE_BoolW(N)      \
  HRESULT put_##N(VARIANT_BOOL value); \
  QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_TransparencyCode(N) \
  QOR_CTRL_DECLARE_ENABLED(N) QOR_CTRL_DECLARE_GETPUT(N, long) QOR_CTRL_DECLARE_INFOLOCK(N)
#define QOR_CTRL_DECLARE_GraphicsApiCode(N) QOR_CTRL_DECLARE_TransparencyCode(N)
#define QOR_CTRL_DECLARE_BackFaceCode(N) QOR_CTRL_DECLARE_TransparencyCode(N)
#define QOR_CTRL_DECLARE(kind, N, d0, d1, d2) QOR_CTRL_DECLARE_##kind(N)

  QOR_VIS_SETTING_ATTRIBUTES(QOR_CTRL_DECLARE)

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

  // Makes the controller work on component's internal interface instead of
  // its own object's (a controller made by a tie bound to a component; the
  // tie keeps the component alive longer than the controller).
  void BindToComponent(QORBaseUnknown* component) { boundComponent_ = component; }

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
  QORBaseUnknown* boundComponent_ = nullptr;  // not owned
};
