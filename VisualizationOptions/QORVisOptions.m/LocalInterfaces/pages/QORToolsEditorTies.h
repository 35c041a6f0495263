// Ties of the options pages: the editor's answer to QORIUserSettings and the
// factory's answer to its factory interface. Each tie is an extension of the
// object it answers for, made by the dictionary through its exported creator.
#pragma once

#include "QOREditor.h"
#include "QORIUserSettings.h"

// Forwards QORIUserSettings to the editor it extends.
template <class Editor>
class QORUserSettingsTie : public QORIUserSettings {
 public:
  HRESULT BuildFrame(QORDlgObject* parent) override {
    Editor* e = Target();
    return e ? e->BuildFrame(parent) : E_UNEXPECTED;
  }
  HRESULT Refresh() override {
    Editor* e = Target();
    return e ? e->Refresh() : E_UNEXPECTED;
  }
  HRESULT Commit() override {
    Editor* e = Target();
    return e ? e->Commit() : E_UNEXPECTED;
  }
  HRESULT Rollback() override {
    Editor* e = Target();
    return e ? e->Rollback() : E_UNEXPECTED;
  }
  HRESULT Deactivate() override {
    Editor* e = Target();
    return e ? e->Deactivate() : E_UNEXPECTED;
  }
  HRESULT ResetToAdminValues() override {
    Editor* e = Target();
    return e ? e->ResetToAdminValues() : E_UNEXPECTED;
  }

 protected:
  ~QORUserSettingsTie() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIUserSettings ? static_cast<QORIUserSettings*>(this) : nullptr;
  }

 private:
  // Null when the tie is not an extension of such an editor.
  Editor* Target() {
    QORBaseUnknown* impl = GetImpl();
    return impl == this ? nullptr : dynamic_cast<Editor*>(impl);
  }
};

// Forwards the factory interface Itf to the page's factory, made at the first
// use and kept for the process.
template <class Itf, class Factory, const IID* PIID>
class QORFactoryTie : public Itf {
 public:
  bool Support(const QORUnicodeString& name) override {
    Factory* f = Instance();
    return f && f->Support(name);
  }
  QORBaseUnknown* Create(const QORUnicodeString& interfaceName) override {
    Factory* f = Instance();
    return f ? f->Create(interfaceName) : nullptr;
  }

 protected:
  ~QORFactoryTie() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    return iid == *PIID ? static_cast<Itf*>(this) : nullptr;
  }

 private:
  static Factory* Instance() {
    static Factory* const factory = static_cast<Factory*>(Factory::CreateItself());
    return factory;
  }
};
