// Automation interface of the visualization settings: the object-base and
// controller operations, then for each attribute group (in the order of
// QORVisualizationSettingTable.h) its methods:
//   get_X / put_X         value (VARIANT_BOOL, long or double)
//   GetX / SetX           colour components (long each)
//   get_XEnabled / put_XEnabled  Boolean form of a coded setting
//   GetXInfo              administration level, lock state (new BSTRs the
//                         caller frees) and modified flag
//   SetXLock              lock
// Every method returns an HRESULT-style code. Scripts reach them by name:
// get_X and put_X as the property X (get_XEnabled and put_XEnabled as
// XEnabled, get_Name and put_Name as Name, get_Application and get_Parent as
// Application and Parent), every other method under its own name.
#pragma once

#include "QORAutomation.h"
#include "QORBaseUnknown.h"
#include "QORSettingsExport.h"
#include "QORVisualizationSettingTable.h"

QOR_SETTINGS_API extern const IID IID_VelmoVisualizationSettingAtt;

#define QOR_VELMO_GETPUT(N, T)           \
  virtual HRESULT get_##N(T* value) = 0; \
  virtual HRESULT put_##N(T value) = 0;
#define QOR_VELMO_COLOR(N)                                        \
  virtual HRESULT Get##N(long* red, long* green, long* blue) = 0; \
  virtual HRESULT Set##N(long red, long green, long blue) = 0;
#define QOR_VELMO_ENABLED(N)                                 \
  virtual HRESULT get_##N##Enabled(VARIANT_BOOL* value) = 0; \
  virtual HRESULT put_##N##Enabled(VARIANT_BOOL value) = 0;
#define QOR_VELMO_INFOLOCK(N)                                                               \
  virtual HRESULT Get##N##Info(BSTR* adminLevel, BSTR* locked, VARIANT_BOOL* modified) = 0; \
  virtual HRESULT Set##N##Lock(VARIANT_BOOL locked) = 0;

#define QOR_VELMO_METHODS_Bool(N) QOR_VELMO_GETPUT(N, VARIANT_BOOL) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_Occlusion(N) QOR_VELMO_GETPUT(N, VARIANT_BOOL) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_Int(N) QOR_VELMO_GETPUT(N, long) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_FsaaCode(N) QOR_VELMO_GETPUT(N, long) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_SliCode(N) QOR_VELMO_GETPUT(N, long) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_Retired(N) QOR_VELMO_GETPUT(N, long) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_Real(N) QOR_VELMO_GETPUT(N, double) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_Color(N) QOR_VELMO_COLOR(N) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_ColorRW(N) QOR_VELMO_COLOR(N)
#define QOR_VELMO_METHODS_BoolW(N)                 \
  virtual HRESULT put_##N(VARIANT_BOOL value) = 0; \
  QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_TransparencyCode(N) \
  QOR_VELMO_ENABLED(N) QOR_VELMO_GETPUT(N, long) QOR_VELMO_INFOLOCK(N)
#define QOR_VELMO_METHODS_GraphicsApiCode(N) QOR_VELMO_METHODS_TransparencyCode(N)
#define QOR_VELMO_METHODS_BackFaceCode(N) QOR_VELMO_METHODS_TransparencyCode(N)

#define QOR_VELMO_DECLARE(kind, N, d0, d1, d2) QOR_VELMO_METHODS_##kind(N)

class QORMetaClass;

// The operations in the order callers by position find them: the late-bound
// calls of IDispatch, the component's object operations, the controller's,
// then the attribute groups.
class QOR_SETTINGS_API VelmoVisualizationSettingAtt : public IDispatch {
 public:
  // The interface registered under name (see QORDictionary); null and
  // E_NOINTERFACE when there is none or the object does not answer it.
  virtual HRESULT QueryInterfaceByName(const char* name, void** ppv) = 0;

 protected:
  virtual ~VelmoVisualizationSettingAtt();

 public:
  // The meta-class of the object answering the interface (never null).
  virtual const QORMetaClass* GetMetaObject() const = 0;
  // Whether the meta-class is named name, or derives from one so named.
  virtual bool IsA(const char* name) const = 0;
  virtual bool IsAKindOf(const char* name) const = 0;
  // The component the interface belongs to (no reference added).
  virtual QORBaseUnknown* GetImpl() = 0;
  virtual bool IsNull() const = 0;
  // Whether other belongs to the same component.
  virtual bool IsEqual(VelmoVisualizationSettingAtt* other) = 0;
  virtual HRESULT ChangeComponentState(int state) = 0;

  virtual HRESULT get_Application(QORBaseUnknown** application) = 0;
  virtual HRESULT get_Parent(QORBaseUnknown** parent) = 0;
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT GetItem(BSTR name, QORBaseUnknown** item) = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Rollback() = 0;
  virtual HRESULT ResetToAdminValues() = 0;
  virtual HRESULT ResetToAdminValuesByName(const SAFEARRAY* names) = 0;
  virtual HRESULT SaveRepository() = 0;

  QOR_VIS_SETTING_ATTRIBUTES(QOR_VELMO_DECLARE)
};

// The interface's type information: the names by which scripts reach its
// methods and properties, and the late-bound call of one of them on an
// object answering the interface (as IDispatch's GetIDsOfNames and Invoke
// give them).
class QOR_SETTINGS_API VelmoVisualizationSettingAttTypeInfo {
 public:
  static HRESULT GetIDsOfNames(OLECHAR** names, UINT count, DISPID* ids);
  static HRESULT Invoke(VelmoVisualizationSettingAtt* target, DISPID member, WORD flags, DISPPARAMS* params,
                        VARIANT* result, UINT* argError);
  // The number of named members (properties and methods).
  static int GetMemberCount();

 private:
  VelmoVisualizationSettingAttTypeInfo() = delete;
};

QOR_DECLARE_VAR(VelmoVisualizationSettingAtt);
