// Automation base of the setting controllers: a named object
// (QORBaseObject) and the operations on the setting repository behind a
// settings component.
#pragma once

#include "QORAutomation.h"
#include "QORBaseUnknown.h"
#include "QORSettingRepository.h"
#include "QORSettingsExport.h"
#include "QORString.h"

class QOR_SETTINGS_API QORBaseObject : public QORBaseUnknown {
 public:
  // No application or parent object is modelled: E_NOTIMPL, output null.
  virtual HRESULT get_Application(QORBaseUnknown** application);
  virtual HRESULT get_Parent(QORBaseUnknown** parent);
  // A new BSTR of the name, which the caller frees; E_POINTER for a null
  // output, E_OUTOFMEMORY when it cannot be made.
  virtual HRESULT get_Name(BSTR* name);
  virtual HRESULT put_Name(BSTR name);
  virtual HRESULT SetName(const QORUnicodeString& name);
  // No items: E_NOTIMPL, output null.
  virtual HRESULT GetItem(BSTR name, QORBaseUnknown** item);

 protected:
  ~QORBaseObject() override;

 private:
  QORUnicodeString name_;
};

class QOR_SETTINGS_API QORSysAutoSettingController : public QORBaseObject {
 public:
  // Each E_FAIL when the repository is unavailable.
  virtual HRESULT Commit();
  virtual HRESULT Rollback();
  virtual HRESULT ResetToAdminValues();
  // Resets the settings named; E_POINTER for a null array.
  virtual HRESULT ResetToAdminValuesByName(const SAFEARRAY* names);
  // Saves the repository to its storage; E_FAIL when it is unavailable or
  // the save fails.
  virtual HRESULT SaveRepository();

 protected:
  // repositoryName must outlive the controller (a string literal).
  explicit QORSysAutoSettingController(const char* repositoryName);
  ~QORSysAutoSettingController() override;
  // Finds the repository; E_FAIL when it is unavailable.
  virtual HRESULT Initialize();
  QORSettingRepository* GetSettingRepository();

 private:
  const char* repositoryName_;
  QORSettingRepository* repository_ = nullptr;  // process-wide, not owned
};
