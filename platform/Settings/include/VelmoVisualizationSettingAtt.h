// Automation interface of the visualization settings: the object-base and
// controller operations, then for each attribute group (in the order of
// QORVisualizationSettingTable.h) its methods:
//   get_X / put_X         value (VARIANT_BOOL, long or double)
//   GetX / SetX           colour components (long each)
//   get_XEnabled / put_XEnabled  Boolean form of a coded setting
//   GetXInfo              administration level, lock state (new BSTRs the
//                         caller frees) and modified flag
//   SetXLock              lock
// Every method returns an HRESULT-style code.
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

class VelmoVisualizationSettingAtt {
 public:
  // On success *ppv carries its own reference; on failure it is null.
  virtual HRESULT QueryInterface(const IID& iid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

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

 protected:
  virtual ~VelmoVisualizationSettingAtt() = default;
};

QOR_DECLARE_VAR(VelmoVisualizationSettingAtt);
