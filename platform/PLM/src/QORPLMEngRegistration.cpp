// Interface identifiers of the services that the engineering model servers
// call, and what the library registers for them when it loads: the knowledge
// objects of the components, the session's occurrence services and
// collection of visualization fathers, the visualization fathers of
// occurrences, and the data access of representations.
#include <cstdio>

#include "PLMIRepReferenceDataAccess.h"
#include "PLMIRootOccurrencePrivateProvider.h"
#include "PLMIRootOccurrenceProvider.h"
#include "PLMIRootOccurrenceProviderFactory.h"
#include "QORDictionary.h"
#include "QORICkeObject.h"
#include "QORILPRepVisuFather.h"
#include "QORIOccurrenceServices.h"
#include "QORPLMDocument.h"
#include "QORPLMKnowledgeAttributes.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMOccurrenceSync.h"
#include "QORPLMRegistrationCheck.h"
#include "QORPLMStoreSeed.h"

#define QOR_PLM_ENG_IID(n)                                                      \
  {                                                                             \
    0x6a2d3e42, 0x51c7, 0x4b9e, { 0x8f, 0x13, 0x27, 0x5c, 0x9a, 0x00, 0x0f, n } \
  }

const IID IID_QORICkeObject = QOR_PLM_ENG_IID(0x01);
const IID IID_QORIOccurrenceServices = QOR_PLM_ENG_IID(0x02);
const IID IID_QORILPRepVisuFather = QOR_PLM_ENG_IID(0x03);
const IID IID_QORILPRepVisuFatherCollection = QOR_PLM_ENG_IID(0x04);
const IID IID_PLMIRepReferenceDataAccess = QOR_PLM_ENG_IID(0x05);
const IID IID_PLMIRootOccurrenceProviderFactory = QOR_PLM_ENG_IID(0x06);
const IID IID_PLMIRootOccurrencePrivateProvider = QOR_PLM_ENG_IID(0x07);
const IID IID_PLMIRootOccurrenceProvider = QOR_PLM_ENG_IID(0x08);

namespace {

constexpr const char* kFramework = "QORPLMEngServices";

struct QORPLMEngRegistration {
  QORPLMEngRegistration() {
    const struct {
      const IID* iid;
      const char* name;
    } interfaces[] = {
        {&IID_QORICkeObject, "QORICkeObject"},
        {&IID_QORIOccurrenceServices, "QORIOccurrenceServices"},
        {&IID_QORILPRepVisuFather, "QORILPRepVisuFather"},
        {&IID_QORILPRepVisuFatherCollection, "QORILPRepVisuFatherCollection"},
        {&IID_PLMIRepReferenceDataAccess, "PLMIRepReferenceDataAccess"},
        {&IID_PLMIRootOccurrenceProviderFactory, "PLMIRootOccurrenceProviderFactory"},
        {&IID_PLMIRootOccurrencePrivateProvider, "PLMIRootOccurrencePrivateProvider"},
        {&IID_PLMIRootOccurrenceProvider, "PLMIRootOccurrenceProvider"},
    };
    for (const auto& i : interfaces)
      QORPLMCheckRegistration(QORDictionary::RegisterInterface(*i.iid, i.name, kFramework), i.name);

    // One extension class per late type: the dictionary knows a class on one type only.
    const struct {
      const char* className;
      const char* lateType;
    } knowledgeObjects[] = {
        {"QORPLMCkeReference", QORPLMStoreSeed::kReferenceLateType},
        {"QORPLMCkeInstance", QORPLMStoreSeed::kInstanceLateType},
        {"QORPLMCkeRepReference", QORPLMStoreSeed::kRepReferenceLateType},
        {"QORPLMCkeRepInstance", QORPLMStoreSeed::kRepInstanceLateType},
    };
    for (const auto& k : knowledgeObjects) {
      QORPLMCheckRegistration(
          QORRegisterExtension<QORPLMCkeObject>(k.className, QORExtensionKind::Code, k.lateType,
                                                IID_QORICkeObject, kFramework),
          k.className);
    }
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMOccurrenceServices>("QORPLMOccurrenceServices", QORExtensionKind::Code,
                                                       "QORSession", IID_QORIOccurrenceServices, kFramework),
        "QORPLMOccurrenceServices");
    QORPLMCheckRegistration(QORRegisterExtension<QORPLMRepVisuFatherCollection>(
                                "QORPLMRepVisuFatherCollection", QORExtensionKind::Data, "QORSession",
                                IID_QORILPRepVisuFatherCollection, kFramework),
                            "QORPLMRepVisuFatherCollection");
    QORPLMCheckRegistration(QORRegisterExtension<QORPLMRepVisuFather>(
                                "QORPLMRepVisuFather", QORExtensionKind::Code, kQORPLMOccurrenceLateType,
                                IID_QORILPRepVisuFather, kFramework),
                            "QORPLMRepVisuFather");
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMRepReferenceDataAccess>(
            "QORPLMRepReferenceDataAccess", QORExtensionKind::Data, QORPLMStoreSeed::kRepReferenceLateType,
            IID_PLMIRepReferenceDataAccess, kFramework),
        "QORPLMRepReferenceDataAccess");
    QORPLMCheckRegistration(QORRegisterExtension<QORPLMRepOccurrenceDataAccess>(
                                "QORPLMRepOccurrenceDataAccess", QORExtensionKind::Code,
                                kQORPLMRepOccurrenceLateType, IID_PLMIRepReferenceDataAccess, kFramework),
                            "QORPLMRepOccurrenceDataAccess");
  }
  ~QORPLMEngRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const QORPLMEngRegistration registration;

}  // namespace
