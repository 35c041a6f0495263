#include "QORSystemTestClasses.h"

#include "QORDictionary.h"

namespace {

class QORTestLibraryExtension : public QORTestLibraryItf {
 public:
  int Answer() override { return 42; }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == kTestLibraryItfIID) return static_cast<QORTestLibraryItf*>(this);
    return QORTestLibraryItf::QueryOwnInterface(iid);
  }
};

struct Registration {
  Registration() {
    QORRegisterExtension<QORTestLibraryExtension>("QORTestLibraryExtension", QORExtensionKind::Data,
                                                  kTestLibraryLateType, kTestLibraryItfIID,
                                                  "QORSystemTestClasses");
  }
  ~Registration() { QORDictionary::RemoveFramework("QORSystemTestClasses"); }
} registration;

}  // namespace

extern "C" __attribute__((visibility("default"))) QORBaseUnknown* fctCreateQORTestLibraryObject() {
  auto* object = new QORBaseUnknown();
  object->SetLateType(kTestLibraryLateType);
  return object;
}
