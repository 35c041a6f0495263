#include "TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl.h"

#include <cstring>
#include <new>

#include "QORDictionary.h"
#include "QORMetaClass.h"

using Tie = TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl;

const QORMetaClass* Tie::InterfaceMetaObject() {
  static const QORMetaClass meta("VelmoVisualizationSettingAtt", IID_VelmoVisualizationSettingAtt,
                                 &QORMetaClass::BaseUnknown(), "QORSettings");
  return &meta;
}

const QORMetaClass* Tie::MetaObject() {
  static const QORMetaClass meta("TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl",
                                 IID_VelmoVisualizationSettingAtt, InterfaceMetaObject(),
                                 "VisualizationOptions");
  return &meta;
}

Tie::TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl(QORBaseUnknown* component)
    : boundComponent_(component) {
  if (boundComponent_) boundComponent_->AddRef();
}

Tie::~TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl() {
  // The controller works on the component: it goes first.
  if (ownController_) ownController_->Release();
  if (boundComponent_) boundComponent_->Release();
}

void* Tie::QueryOwnInterface(const IID& iid) {
  if (iid == IID_VelmoVisualizationSettingAtt || iid == IID_IDispatch)
    return static_cast<VelmoVisualizationSettingAtt*>(this);
  return nullptr;
}

QORVizVisualizationAutoSettingCtrl* Tie::Controller() {
  if (controller_) return controller_;
  QORBaseUnknown* component = boundComponent_ ? boundComponent_ : QORBaseUnknown::GetImpl();
  if (component == this) return nullptr;
  void* found = nullptr;
  if (SUCCEEDED(component->QueryInterface(QORVizVisualizationAutoSettingCtrl::ClassId(), &found)) && found) {
    // The controller lives with the component, which outlives this tie (an
    // extension of it, or holding a reference to it): no reference is kept.
    controller_ = static_cast<QORVizVisualizationAutoSettingCtrl*>(found);
    controller_->Release();
    return controller_;
  }
  if (!boundComponent_) return nullptr;
  // A component without a controller of its own: the tie makes one.
  ownController_ = new (std::nothrow) QORVizVisualizationAutoSettingCtrl();
  if (!ownController_) return nullptr;
  ownController_->BindToComponent(boundComponent_);
  controller_ = ownController_;
  return controller_;
}

// ---- late-bound calls ----------------------------------------------------------

HRESULT Tie::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  // The names are answered by GetIDsOfNames; no type information object.
  *count = 0;
  return S_OK;
}

HRESULT Tie::GetTypeInfo(UINT, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT Tie::GetIDsOfNames(const IID&, OLECHAR** names, UINT count, LCID, DISPID* ids) {
  return VelmoVisualizationSettingAttTypeInfo::GetIDsOfNames(names, count, ids);
}

HRESULT Tie::Invoke(DISPID member, const IID&, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, void*,
                    UINT* argError) {
  return VelmoVisualizationSettingAttTypeInfo::Invoke(this, member, flags, params, result, argError);
}

// ---- object operations ---------------------------------------------------------

HRESULT Tie::QueryInterfaceByName(const char* name, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IID iid;
  if (!name || FAILED(QORDictionary::FindInterfaceByName(name, iid))) return E_NOINTERFACE;
  return QueryInterface(iid, ppv);
}

bool Tie::IsA(const char* name) const { return name && std::strcmp(MetaObject()->GetName(), name) == 0; }

bool Tie::IsAKindOf(const char* name) const {
  if (!name) return false;
  for (const QORMetaClass* m = MetaObject(); m; m = m->GetParent())
    if (std::strcmp(m->GetName(), name) == 0) return true;
  return false;
}

bool Tie::IsEqual(VelmoVisualizationSettingAtt* other) { return other && other->GetImpl() == GetImpl(); }

HRESULT Tie::ChangeComponentState(int state) {
  QORVizVisualizationAutoSettingCtrl* c = Controller();
  return c ? c->ChangeComponentState(state) : E_UNEXPECTED;
}

// ---- forwarded to the controller ------------------------------------------------

#define QOR_TIE_FORWARD(signature, call)                  \
  HRESULT Tie::signature {                                \
    QORVizVisualizationAutoSettingCtrl* c = Controller(); \
    return c ? c->call : E_UNEXPECTED;                    \
  }

QOR_TIE_FORWARD(get_Application(QORBaseUnknown** application), get_Application(application))
QOR_TIE_FORWARD(get_Parent(QORBaseUnknown** parent), get_Parent(parent))
QOR_TIE_FORWARD(get_Name(BSTR* name), get_Name(name))
QOR_TIE_FORWARD(put_Name(BSTR name), put_Name(name))
QOR_TIE_FORWARD(GetItem(BSTR name, QORBaseUnknown** item), GetItem(name, item))
QOR_TIE_FORWARD(Commit(), Commit())
QOR_TIE_FORWARD(Rollback(), Rollback())
QOR_TIE_FORWARD(ResetToAdminValues(), ResetToAdminValues())
QOR_TIE_FORWARD(ResetToAdminValuesByName(const SAFEARRAY* names), ResetToAdminValuesByName(names))
QOR_TIE_FORWARD(SaveRepository(), SaveRepository())

#define QOR_TIE_GETPUT(N, T) \
  QOR_TIE_FORWARD(get_##N(T* value), get_##N(value)) QOR_TIE_FORWARD(put_##N(T value), put_##N(value))
#define QOR_TIE_COLOR(N)                                                                \
  QOR_TIE_FORWARD(Get##N(long* red, long* green, long* blue), Get##N(red, green, blue)) \
  QOR_TIE_FORWARD(Set##N(long red, long green, long blue), Set##N(red, green, blue))
#define QOR_TIE_ENABLED(N)                                                        \
  QOR_TIE_FORWARD(get_##N##Enabled(VARIANT_BOOL* value), get_##N##Enabled(value)) \
  QOR_TIE_FORWARD(put_##N##Enabled(VARIANT_BOOL value), put_##N##Enabled(value))
#define QOR_TIE_INFOLOCK(N)                                                             \
  QOR_TIE_FORWARD(Get##N##Info(BSTR* adminLevel, BSTR* locked, VARIANT_BOOL* modified), \
                  Get##N##Info(adminLevel, locked, modified))                           \
  QOR_TIE_FORWARD(Set##N##Lock(VARIANT_BOOL locked), Set##N##Lock(locked))
#define QOR_TIE_Bool(N) QOR_TIE_GETPUT(N, VARIANT_BOOL) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_Occlusion(N) QOR_TIE_GETPUT(N, VARIANT_BOOL) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_Int(N) QOR_TIE_GETPUT(N, long) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_FsaaCode(N) QOR_TIE_GETPUT(N, long) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_SliCode(N) QOR_TIE_GETPUT(N, long) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_Retired(N) QOR_TIE_GETPUT(N, long) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_Real(N) QOR_TIE_GETPUT(N, double) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_Color(N) QOR_TIE_COLOR(N) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_ColorRW(N) QOR_TIE_COLOR(N)
#define QOR_TIE_BoolW(N) QOR_TIE_FORWARD(put_##N(VARIANT_BOOL value), put_##N(value)) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_TransparencyCode(N) QOR_TIE_ENABLED(N) QOR_TIE_GETPUT(N, long) QOR_TIE_INFOLOCK(N)
#define QOR_TIE_GraphicsApiCode(N) QOR_TIE_TransparencyCode(N)
#define QOR_TIE_BackFaceCode(N) QOR_TIE_TransparencyCode(N)
#define QOR_TIE(kind, N, d0, d1, d2) QOR_TIE_##kind(N)

QOR_VIS_SETTING_ATTRIBUTES(QOR_TIE)

// ---- creation ------------------------------------------------------------------

QORBaseUnknown* QORNewVelmoVisualizationSettingAttTie() { return new (std::nothrow) Tie(); }

extern "C" VelmoVisualizationSettingAtt*
CreateTIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl(QORBaseUnknown* object,
                                                                        QORBaseUnknown* component) {
  QORBaseUnknown* target = object ? object : component;
  if (!target) return nullptr;
  // The component links one tie to itself for the interface; asking it gives
  // that tie, made at the first request.
  VelmoVisualizationSettingAtt* settings = nullptr;
  if (SUCCEEDED(target->QueryInterface(IID_VelmoVisualizationSettingAtt, reinterpret_cast<void**>(&settings))) &&
      settings)
    return settings;
  // An object without the tie gets one of its own, bound to the component.
  Tie* tie = new (std::nothrow) Tie(component ? component : object);
  return tie ? static_cast<VelmoVisualizationSettingAtt*>(tie) : nullptr;
}
