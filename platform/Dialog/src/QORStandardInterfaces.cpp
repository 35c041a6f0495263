#include "QORDictionary.h"
#include "QORIStandardUIObject.h"
#include "QORIStandardUserEditorFactory.h"
#include "QORIStandardUserFrame.h"
#include "QORIStandardValue.h"

// {5b7c2a20-1f6e-4c2b-9a51-7d0e3c4f8a01} and sisters.
const IID IID_QORIStandardValue = {
    0x5b7c2a20, 0x1f6e, 0x4c2b, {0x9a, 0x51, 0x7d, 0x0e, 0x3c, 0x4f, 0x8a, 0x01}};
const IID IID_QORIStandardUIObject = {
    0x5b7c2a21, 0x1f6e, 0x4c2b, {0x9a, 0x51, 0x7d, 0x0e, 0x3c, 0x4f, 0x8a, 0x01}};
const IID IID_QORIStandardUserFrame = {
    0x5b7c2a22, 0x1f6e, 0x4c2b, {0x9a, 0x51, 0x7d, 0x0e, 0x3c, 0x4f, 0x8a, 0x01}};
const IID IID_QORIStandardUserEditorFactory = {
    0x5b7c2a23, 0x1f6e, 0x4c2b, {0x9a, 0x51, 0x7d, 0x0e, 0x3c, 0x4f, 0x8a, 0x01}};

QORIStandardValue::~QORIStandardValue() = default;
QORIStandardUIObject::~QORIStandardUIObject() = default;
QORIStandardUserFrame::~QORIStandardUserFrame() = default;
QORIStandardUserEditorFactory::~QORIStandardUserEditorFactory() = default;

QORStandardValue::~QORStandardValue() = default;

HRESULT QORStandardValue::GetValue(const char* key, QORString& value) {
  if (!key || !*key) return E_INVALIDARG;
  const auto it = values_.find(key);
  if (it == values_.end()) return E_FAIL;
  value = QORString(it->second);
  return S_OK;
}

HRESULT QORStandardValue::SetValue(const char* key, const char* value) {
  if (!key || !*key || !value) return E_INVALIDARG;
  values_[key] = value;
  return S_OK;
}

void* QORStandardValue::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIStandardValue) return static_cast<QORIStandardValue*>(this);
  return QORIStandardValue::QueryOwnInterface(iid);
}

namespace {

constexpr const char* kFramework = "DialogStandards";

// Known by name to the standards editors and the libraries that answer them.
struct Registration {
  Registration() {
    QORDictionary::RegisterInterface(IID_QORIStandardValue, "QORIStandardValue", kFramework);
    QORDictionary::RegisterInterface(IID_QORIStandardUIObject, "QORIStandardUIObject", kFramework);
    QORDictionary::RegisterInterface(IID_QORIStandardUserFrame, "QORIStandardUserFrame", kFramework);
    QORDictionary::RegisterInterface(IID_QORIStandardUserEditorFactory, "QORIStandardUserEditorFactory",
                                     kFramework);
  }
  ~Registration() { QORDictionary::RemoveFramework(kFramework); }
} registration;

}  // namespace
