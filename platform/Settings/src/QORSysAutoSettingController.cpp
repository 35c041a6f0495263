#include "QORSysAutoSettingController.h"

#include <string>
#include <vector>

QORBaseObject::~QORBaseObject() = default;

HRESULT QORBaseObject::get_Application(QORBaseUnknown** application) {
  if (application) *application = nullptr;
  return E_NOTIMPL;
}

HRESULT QORBaseObject::get_Parent(QORBaseUnknown** parent) {
  if (parent) *parent = nullptr;
  return E_NOTIMPL;
}

HRESULT QORBaseObject::get_Name(BSTR* name) {
  if (!name) return E_POINTER;
  BSTR s = QORConvertToBSTR(name_);
  if (!s) return E_OUTOFMEMORY;
  *name = s;
  return S_OK;
}

HRESULT QORBaseObject::put_Name(BSTR name) { return SetName(QORConvertFromBSTR(name)); }

HRESULT QORBaseObject::SetName(const QORUnicodeString& name) {
  name_ = name;
  return S_OK;
}

HRESULT QORBaseObject::GetItem(BSTR, QORBaseUnknown** item) {
  if (item) *item = nullptr;
  return E_NOTIMPL;
}

QORSysAutoSettingController::QORSysAutoSettingController(const char* repositoryName)
    : repositoryName_(repositoryName) {}

QORSysAutoSettingController::~QORSysAutoSettingController() = default;

HRESULT QORSysAutoSettingController::Initialize() {
  if (!repository_) repository_ = QORSettingRepository::GetRepository(repositoryName_, 0, 1, nullptr);
  return repository_ ? S_OK : E_FAIL;
}

QORSettingRepository* QORSysAutoSettingController::GetSettingRepository() {
  return SUCCEEDED(Initialize()) ? repository_ : nullptr;
}

HRESULT QORSysAutoSettingController::Commit() {
  QORSettingRepository* r = GetSettingRepository();
  return r ? r->Commit(0) : E_FAIL;
}

HRESULT QORSysAutoSettingController::Rollback() {
  QORSettingRepository* r = GetSettingRepository();
  return r ? r->Rollback() : E_FAIL;
}

HRESULT QORSysAutoSettingController::ResetToAdminValues() {
  QORSettingRepository* r = GetSettingRepository();
  return r ? r->ResetToAdminValues(nullptr, 0) : E_FAIL;
}

HRESULT QORSysAutoSettingController::ResetToAdminValuesByName(const SAFEARRAY* names) {
  if (!names || (names->count && !names->data)) return E_POINTER;
  QORSettingRepository* r = GetSettingRepository();
  if (!r) return E_FAIL;
  std::vector<std::string> keys;
  for (uint32_t i = 0; i < names->count; ++i) keys.push_back(QORConvertFromBSTR(names->data[i]).str());
  std::vector<const char*> pointers;
  for (const std::string& k : keys) pointers.push_back(k.c_str());
  // An empty list resets nothing (a null list would reset everything).
  if (pointers.empty()) return S_OK;
  return r->ResetToAdminValues(pointers.data(), static_cast<int>(pointers.size()));
}

HRESULT QORSysAutoSettingController::SaveRepository() {
  QORSettingRepository* r = GetSettingRepository();
  return r ? r->SaveRepository(nullptr) : E_FAIL;
}
