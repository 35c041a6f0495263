// Model objects for the view-model tests: components that give an id (or
// fail to), and paths built from them.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "QORIObjectIdentity.h"
#include "QORPathElement.h"

namespace ovntest {

// A component whose id query gives id, or fails with failure.
class IdObject : public QORIObjectIdentity {
 public:
  explicit IdObject(std::string id, HRESULT failure = S_OK) : id_(std::move(id)), failure_(failure) {}
  HRESULT GetObjectId(QORUnicodeString& id) override {
    if (failure_ != S_OK) return failure_;
    id = QORUnicodeString(id_);
    return S_OK;
  }
  ULONG Refs() {
    AddRef();
    return Release();
  }

 protected:
  ~IdObject() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIObjectIdentity) return static_cast<QORIObjectIdentity*>(this);
    return QORIObjectIdentity::QueryOwnInterface(iid);
  }

 private:
  std::string id_;
  HRESULT failure_;
};

// A component without an id.
class PlainObject : public QORBaseUnknown {
 protected:
  ~PlainObject() override = default;
};

inline QORPathElement_var NewPath() {
  QORPathElement_var path;
  path.attach(new QORPathElement());
  return path;
}

// A path of new IdObjects with these ids, from the top; the path holds the
// only references.
inline QORPathElement_var PathOfIds(std::initializer_list<const char*> ids) {
  QORPathElement_var path = NewPath();
  for (const char* id : ids) {
    QORBaseUnknown* object = new IdObject(id);
    path->AddChildElement(object);
    object->Release();
  }
  return path;
}

}  // namespace ovntest
