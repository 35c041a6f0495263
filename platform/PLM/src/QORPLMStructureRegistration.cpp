// Interface identifiers of the knowledge objects and of the structure
// editing interfaces, and the extensions that the library registers for
// them when it loads.
#include <cstdio>

#include "QORDictionary.h"
#include "QORIInstance.h"
#include "QORPLMObjectOperations.h"
#include "QORPLMRegistrationCheck.h"
#include "QORPLMStoreSeed.h"

#define QOR_PLM_STRUCTURE_IID(n)                                                \
  {                                                                             \
    0x6a2d3e43, 0x51c7, 0x4b9e, { 0x8f, 0x13, 0x27, 0x5c, 0x9a, 0x00, 0x10, n } \
  }

const IID IID_QORIType = QOR_PLM_STRUCTURE_IID(0x01);
const IID IID_QORIValue = QOR_PLM_STRUCTURE_IID(0x02);
const IID IID_QORIInstance = QOR_PLM_STRUCTURE_IID(0x03);
const IID IID_PLMIAggregatedRepresentations = QOR_PLM_STRUCTURE_IID(0x04);
const IID IID_QORIMovable = QOR_PLM_STRUCTURE_IID(0x05);
const IID IID_QORIPLMProducts = QOR_PLM_STRUCTURE_IID(0x06);
const IID IID_QORIPLMRepInstances = QOR_PLM_STRUCTURE_IID(0x07);
const IID IID_QORIPrdRepInstance = QOR_PLM_STRUCTURE_IID(0x08);

namespace {

constexpr const char* kFramework = "QORPLMStructure";

struct QORPLMStructureRegistration {
  QORPLMStructureRegistration() {
    const struct {
      const IID* iid;
      const char* name;
    } interfaces[] = {
        {&IID_QORIType, "QORIType"},
        {&IID_QORIValue, "QORIValue"},
        {&IID_QORIInstance, "QORIInstance"},
        {&IID_PLMIAggregatedRepresentations, "PLMIAggregatedRepresentations"},
        {&IID_QORIMovable, "QORIMovable"},
        {&IID_QORIPLMProducts, "QORIPLMProducts"},
        {&IID_QORIPLMRepInstances, "QORIPLMRepInstances"},
        {&IID_QORIPrdRepInstance, "QORIPrdRepInstance"},
    };
    for (const auto& i : interfaces)
      QORPLMCheckRegistration(QORDictionary::RegisterInterface(*i.iid, i.name, kFramework), i.name);

    using S = QORPLMStoreSeed;
    const auto code = QORExtensionKind::Code;
    QORPLMCheckRegistration(QORRegisterExtension<QORPLMAggregatedRepresentations>(
                                "QORPLMAggregatedRepresentations", code, S::kReferenceLateType,
                                IID_PLMIAggregatedRepresentations, kFramework),
                            "QORPLMAggregatedRepresentations");
    // One extension class per late type: the dictionary knows a class on one type only.
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMProducts>("QORPLMReferenceProducts", code, S::kReferenceLateType,
                                             IID_QORIPLMProducts, kFramework),
        "QORPLMReferenceProducts");
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMProducts>("QORPLMInstanceProducts", code, S::kInstanceLateType,
                                             IID_QORIPLMProducts, kFramework),
        "QORPLMInstanceProducts");
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMRepInstances>("QORPLMRepInstances", code, S::kReferenceLateType,
                                                 IID_QORIPLMRepInstances, kFramework),
        "QORPLMRepInstances");
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMPrdRepInstance>("QORPLMPrdRepInstance", code, S::kRepInstanceLateType,
                                                   IID_QORIPrdRepInstance, kFramework),
        "QORPLMPrdRepInstance");
    QORPLMCheckRegistration(QORRegisterExtension<QORPLMMovable>("QORPLMMovable", code, S::kInstanceLateType,
                                                                IID_QORIMovable, kFramework),
                            "QORPLMMovable");
  }
  ~QORPLMStructureRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const QORPLMStructureRegistration registration;

}  // namespace
