// Interface identifiers of the replacement interfaces, and the extensions
// that the library registers for them when it loads.
#include <cstdio>

#include "QORDictionary.h"
#include "QORIPLMNavEntity.h"
#include "QORIReplaceable.h"
#include "QORPLMRegistrationCheck.h"
#include "QORPLMReplaceability.h"
#include "QORPLMStoreSeed.h"

// Only the last byte comes from n, so two identifiers made here differ only if their n does: 0x01
// and 0x02 below. Reusing a value would give two interfaces one identity.
#define QOR_PLM_REPLACE_IID(n)                                                  \
  {                                                                             \
    0x7c31a0e5, 0x2b44, 0x4d0f, { 0xa1, 0x6e, 0x53, 0x90, 0x0b, 0x7d, 0x22, n } \
  }

const IID IID_QORIReplaceable = QOR_PLM_REPLACE_IID(0x01);
const IID IID_QORIPLMNavEntity = QOR_PLM_REPLACE_IID(0x02);

namespace {

// Code extension of instances and representation instances.
class QORPLMReplaceable final : public QORIReplaceable {
 public:
  // An instance that is missing, removed or without an owner gives E_FAIL and leaves replaceable
  // as the caller set it. Only S_OK comes with an answer, 1 or 0.
  HRESULT IsReplaceable(int& replaceable) override {
    QORPLMComponentCore* instance = QORPLMReplaceableInstance(GetImpl());
    if (!instance || instance->IsRemoved() || !instance->Owner()) return E_FAIL;
    replaceable = QORPLMIsEditableWithOwner(*instance) ? 1 : 0;
    return S_OK;
  }

 protected:
  // The cast to the interface comes before the conversion to void*, so that the caller can turn
  // the address back into exactly that interface. Other identifiers go on to the base.
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIReplaceable) return static_cast<QORIReplaceable*>(this);
    return QORIReplaceable::QueryOwnInterface(iid);
  }
};

// Code extension of references and representation references.
class QORPLMNavEntity final : public QORIPLMNavEntity {
 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIPLMNavEntity) return static_cast<QORIPLMNavEntity*>(this);
    return QORIPLMNavEntity::QueryOwnInterface(iid);
  }
};

// The constructor registers under this name and the destructor removes by it, so both must use the
// same one.
constexpr const char* kFramework = "QORPLMAuthoring";

struct QORPLMAuthoringRegistration {
  QORPLMAuthoringRegistration() {
    // Both interfaces are registered before the four extensions that name them.
    QORPLMCheckRegistration(
        QORDictionary::RegisterInterface(IID_QORIReplaceable, "QORIReplaceable", kFramework),
        "QORIReplaceable");
    QORPLMCheckRegistration(
        QORDictionary::RegisterInterface(IID_QORIPLMNavEntity, "QORIPLMNavEntity", kFramework),
        "QORIPLMNavEntity");
    using S = QORPLMStoreSeed;
    const auto code = QORExtensionKind::Code;
    // One extension class per late type: the dictionary knows a class on one type only.
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMReplaceable>("QORPLMInstanceReplaceable", code, S::kInstanceLateType,
                                                IID_QORIReplaceable, kFramework),
        "QORPLMInstanceReplaceable");
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMReplaceable>("QORPLMRepInstanceReplaceable", code, S::kRepInstanceLateType,
                                                IID_QORIReplaceable, kFramework),
        "QORPLMRepInstanceReplaceable");
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMNavEntity>("QORPLMReferenceNavEntity", code, S::kReferenceLateType,
                                              IID_QORIPLMNavEntity, kFramework),
        "QORPLMReferenceNavEntity");
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMNavEntity>("QORPLMRepReferenceNavEntity", code, S::kRepReferenceLateType,
                                              IID_QORIPLMNavEntity, kFramework),
        "QORPLMRepReferenceNavEntity");
  }
  ~QORPLMAuthoringRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

// Nothing refers to this object: its construction during static initialisation does the
// registering, and its destruction takes the framework out of the dictionary again.
const QORPLMAuthoringRegistration registration;

}  // namespace
