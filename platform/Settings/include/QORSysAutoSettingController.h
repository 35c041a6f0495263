// Automation base of the setting controllers: a named object
// (QORBaseObject) and the operations on the setting repository behind a
// settings component.
#pragma once

#include "QORAutomation.h"
#include "QORBaseUnknown.h"
#include "QORSettingRepository.h"
#include "QORSettingsExport.h"
#include "QORString.h"

class QORMetaClass;

class QOR_SETTINGS_API QORBaseObject : public QORBaseUnknown {
 public:
  // Late-bound calls: an object base has no type information (count 0, no
  // names, no members); classes with a dispatch part override them.
  virtual HRESULT GetTypeInfoCount(UINT* count);
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo);
  virtual HRESULT GetIDsOfNames(const IID& reserved, OLECHAR** names, UINT count, LCID locale, DISPID* ids);
  virtual HRESULT Invoke(DISPID member, const IID& reserved, LCID locale, WORD flags, DISPPARAMS* params,
                         VARIANT* result, void* exception, UINT* argError);
  // The interface registered under name (QORDictionary); E_NOINTERFACE and
  // null when there is none or the object does not answer it.
  virtual HRESULT QueryInterfaceByName(const char* name, void** ppv);
  // The class's meta-class (never null), and the tests on its name.
  virtual const QORMetaClass* GetMetaObject() const;
  virtual bool IsA(const char* name) const;
  virtual bool IsAKindOf(const char* name) const;
  virtual bool IsNull() const { return false; }
  // Whether other belongs to the same object.
  virtual bool IsEqual(QORBaseUnknown* other);
  // Component states are not modelled: E_NOTIMPL.
  virtual HRESULT ChangeComponentState(int state);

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
