// The object that answers VelmoVisualizationSettingAtt for a visualization
// setting component: an extension of the component that creates the
// component's controller (QORVizVisualizationAutoSettingCtrl) at its first
// use, forwards the object and controller operations to it and runs its
// attribute methods. Scripts reach the same methods by name through the
// interface's late-bound part.
#pragma once

#include "QORVisOptionsExport.h"
#include "QORVizVisualizationAutoSettingCtrl.h"
#include "VelmoVisualizationSettingAtt.h"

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

class TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl
    : public QORBaseUnknown,
      public VelmoVisualizationSettingAtt {
 public:
  // A tie that extends the component it is made for (the dictionary's
  // creator); its controller is the component's.
  TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl() = default;
  // A tie of its own bound to component (a reference is kept): its
  // controller is the component's when the component has one, else one the
  // tie makes at the first call, working on the component.
  explicit TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl(QORBaseUnknown* component);

  // Meta-class of the tie: named after it, the interface's identifier, the
  // interface's meta-class as parent.
  QOR_VISOPTIONS_API static const QORMetaClass* MetaObject();
  // The interface's meta-class ("VelmoVisualizationSettingAtt").
  static const QORMetaClass* InterfaceMetaObject();

  HRESULT QueryInterface(const IID& iid, void** ppv) override {
    return QORBaseUnknown::QueryInterface(iid, ppv);
  }
  ULONG AddRef() override { return QORBaseUnknown::AddRef(); }
  ULONG Release() override { return QORBaseUnknown::Release(); }
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const IID& reserved, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, const IID& reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, void* exception, UINT* argError) override;
  HRESULT QueryInterfaceByName(const char* name, void** ppv) override;
  const QORMetaClass* GetMetaObject() const override { return MetaObject(); }
  bool IsA(const char* name) const override;
  bool IsAKindOf(const char* name) const override;
  QORBaseUnknown* GetImpl() override { return QORBaseUnknown::GetImpl(); }
  bool IsNull() const override { return false; }
  bool IsEqual(VelmoVisualizationSettingAtt* other) override;
  HRESULT ChangeComponentState(int state) override;

  HRESULT get_Application(QORBaseUnknown** application) override;
  HRESULT get_Parent(QORBaseUnknown** parent) override;
  HRESULT get_Name(BSTR* name) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT GetItem(BSTR name, QORBaseUnknown** item) override;
  HRESULT Commit() override;
  HRESULT Rollback() override;
  HRESULT ResetToAdminValues() override;
  HRESULT ResetToAdminValuesByName(const SAFEARRAY* names) override;
  HRESULT SaveRepository() override;

  QOR_VIS_SETTING_ATTRIBUTES(QOR_VELMO_OVERRIDE)

 protected:
  ~TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  // The component's controller, made at the first call; null when the tie
  // belongs to no component or the controller cannot be made.
  QORVizVisualizationAutoSettingCtrl* Controller();
  QORVizVisualizationAutoSettingCtrl* controller_ = nullptr;  // lives with the component
  QORBaseUnknown* boundComponent_ = nullptr;                  // owned reference, bound ties only
  QORVizVisualizationAutoSettingCtrl* ownController_ = nullptr;  // owned, bound ties only
};

// The interface of the object asked for it (or of component when object is
// null): the tie already linked to it, else a new tie bound to the component
// (to object when component is null). Carries its own reference; null when
// both are null or no tie can be made.
extern "C" QOR_VISOPTIONS_API VelmoVisualizationSettingAtt*
CreateTIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl(QORBaseUnknown* object,
                                                                        QORBaseUnknown* component);

// The dictionary's creator of the tie (the component links it to itself).
QORBaseUnknown* QORNewVelmoVisualizationSettingAttTie();
