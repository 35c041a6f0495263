// Meta-class of a component interface: its name, identifier, parent
// meta-class and framework. A library registers the meta-classes of its
// interfaces in the dictionary under their identifiers when it loads.
#pragma once

#include "QORTypes.h"

class QOR_SYSTEM_API QORMetaClass {
 public:
  // name and framework must outlive the meta-class (string literals).
  QORMetaClass(const char* name, const IID& iid, const QORMetaClass* parent, const char* framework);
  QORMetaClass(const QORMetaClass&) = delete;
  QORMetaClass& operator=(const QORMetaClass&) = delete;

  const char* GetName() const { return name_; }
  const IID& GetIID() const { return iid_; }
  // Null for the root of the hierarchy (QORBaseUnknown).
  const QORMetaClass* GetParent() const { return parent_; }
  const char* GetFramework() const { return framework_; }

  // Enters the meta-class in the dictionary under its identifier; the codes
  // of QORDictionary::RegisterInterface (S_FALSE when it is there already).
  HRESULT Register() const;

  // The meta-class of QORBaseUnknown, parent of every interface's.
  static const QORMetaClass& BaseUnknown();

 private:
  const char* name_;
  IID iid_;
  const QORMetaClass* parent_;
  const char* framework_;
};
