// A standards editor's user-interface object for the Linetype frame's tests:
// gives the standard, the type name and the state it was set up with, and
// counts the frame's notifications.
#pragma once

#include <string>

#include "QORIStandardUIObject.h"

class QORStandardUIObjectFake final : public QORIStandardUIObject {
 public:
  // standard: kept with a reference of its own (may be null).
  QORStandardUIObjectFake(QORBaseUnknown* standard, const char* typeName, HRESULT state = E_FAIL)
      : standard_(standard),
        typeName_(typeName ? typeName : ""),
        hasType_(typeName != nullptr),
        state_(state) {
    if (standard_) standard_->AddRef();
  }
  HRESULT GetStandard(QORBaseUnknown** standard) override {
    if (!standard) return E_POINTER;
    *standard = standard_;
    if (!standard_) return E_FAIL;
    standard_->AddRef();
    return S_OK;
  }
  HRESULT GetTypeName(QORString& name) override {
    if (!hasType_) return E_FAIL;
    name = QORString(typeName_);
    return S_OK;
  }
  HRESULT GetState() override { return state_; }
  HRESULT NotifyChange() override {
    ++notifications;
    return S_OK;
  }
  int notifications = 0;

 protected:
  ~QORStandardUIObjectFake() override {
    if (standard_) standard_->Release();
  }
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIStandardUIObject) return static_cast<QORIStandardUIObject*>(this);
    return QORIStandardUIObject::QueryOwnInterface(iid);
  }

 private:
  QORBaseUnknown* standard_;
  std::string typeName_;
  bool hasType_;
  HRESULT state_;
};
