#include "QORMetaClass.h"

#include "QORBaseUnknown.h"
#include "QORDictionary.h"

QORMetaClass::QORMetaClass(const char* name, const IID& iid, const QORMetaClass* parent,
                           const char* framework)
    : name_(name), iid_(iid), parent_(parent), framework_(framework) {}

HRESULT QORMetaClass::Register() const { return QORDictionary::RegisterInterface(iid_, name_, framework_); }

const QORMetaClass& QORMetaClass::BaseUnknown() {
  static const QORMetaClass meta("QORBaseUnknown", IID_QORBaseUnknown, nullptr, "System");
  return meta;
}
