#include "QORSysAutoSettingController.h"

#include <cstring>
#include <string>
#include <vector>

#include "QORDictionary.h"
#include "QORMetaClass.h"

QORBaseObject::~QORBaseObject() = default;

HRESULT QORBaseObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT QORBaseObject::GetTypeInfo(UINT, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT QORBaseObject::GetIDsOfNames(const IID&, OLECHAR** names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  for (UINT i = 0; i < count; ++i) ids[i] = -1;
  return DISP_E_UNKNOWNNAME;
}

HRESULT QORBaseObject::Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, void*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT QORBaseObject::QueryInterfaceByName(const char* name, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IID iid;
  if (!name || FAILED(QORDictionary::FindInterfaceByName(name, iid))) return E_NOINTERFACE;
  return QueryInterface(iid, ppv);
}

const QORMetaClass* QORBaseObject::GetMetaObject() const { return &QORMetaClass::BaseUnknown(); }

bool QORBaseObject::IsA(const char* name) const {
  return name && std::strcmp(GetMetaObject()->GetName(), name) == 0;
}

bool QORBaseObject::IsAKindOf(const char* name) const {
  if (!name) return false;
  for (const QORMetaClass* m = GetMetaObject(); m; m = m->GetParent())
    if (std::strcmp(m->GetName(), name) == 0) return true;
  return false;
}

bool QORBaseObject::IsEqual(QORBaseUnknown* other) { return other && other->GetImpl() == GetImpl(); }

HRESULT QORBaseObject::ChangeComponentState(int) { return E_NOTIMPL; }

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
