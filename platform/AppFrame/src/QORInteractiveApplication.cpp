#include "QORInteractiveApplication.h"

#include <atomic>

namespace {
std::atomic<QORInteractiveApplication*> theApplication{nullptr};
}  // namespace

QORInteractiveApplication::QORInteractiveApplication(const QORString& name) : name_(name) {
  QORInteractiveApplication* none = nullptr;
  theApplication.compare_exchange_strong(none, this);
}

QORInteractiveApplication::~QORInteractiveApplication() {
  QORInteractiveApplication* self = this;
  theApplication.compare_exchange_strong(self, nullptr);
}

const QORMetaClass* QORInteractiveApplication::MetaObject() {
  static const IID clsid = {0x7c2e1b30, 0x5d4f, 0x4a62, {0x8b, 0x21, 0x32, 0x8f, 0x6e, 0x51, 0x22, 0x01}};
  static const QORMetaClass meta("QORInteractiveApplication", clsid, &QORMetaClass::BaseUnknown(),
                                 "AppFrame");
  return &meta;
}
const QORMetaClass* QORInteractiveApplication::GetMetaObject() const { return MetaObject(); }

QORInteractiveApplication* QORInteractiveApplication::GetApplication() { return theApplication.load(); }

int QORInteractiveApplication::Main(int argc, char** argv) {
  arguments_.assign(argv, argv + argc);
  if (FAILED(BeginApplication())) {
    EndApplication();
    return 2;
  }
  const int code = Run();
  EndApplication();
  return code;
}

HRESULT QORInteractiveApplication::BeginApplication() { return S_OK; }
int QORInteractiveApplication::Run() { return 0; }
void QORInteractiveApplication::EndApplication() {}

QORDialogDocument::QORDialogDocument(QORInteractiveApplication* application, const QORString& name)
    : application_(application), name_(name) {}
QORDialogDocument::~QORDialogDocument() = default;

const QORMetaClass* QORDialogDocument::MetaObject() {
  static const IID clsid = {0x7c2e1b30, 0x5d4f, 0x4a62, {0x8b, 0x21, 0x32, 0x8f, 0x6e, 0x51, 0x22, 0x02}};
  static const QORMetaClass meta("QORDialogDocument", clsid, &QORMetaClass::BaseUnknown(), "AppFrame");
  return &meta;
}
const QORMetaClass* QORDialogDocument::GetMetaObject() const { return MetaObject(); }
