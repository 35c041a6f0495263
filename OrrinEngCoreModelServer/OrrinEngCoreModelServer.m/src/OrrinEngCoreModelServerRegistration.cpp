// What the library registers with the object modeler's dictionary when it
// loads: the interface of the session's root-occurrence singleton, the
// root-occurrence providers, and the open filter and model provider of
// engineering models. Taken out again when it unloads.
#include <cstdio>

#include "OrrinECoreModelOpenFilter.h"
#include "OrrinERootOccurrenceProviderSession.h"
#include "OrrinESessionModelProvider.h"
#include "OrrinEngRootOccurrenceProviderFactory_cs.h"
#include "OrrinEngSessionRootOccurrencePrivateProvider.h"
#include "OrrinEngSessionRootOccurrenceProvider.h"
#include "QORDictionary.h"

const IID IID_OrrinIRootOccurrenceProviderSession = {
    0x7d3f9a12, 0x2c45, 0x4e8b, {0x91, 0x6a, 0x3b, 0x0e, 0x55, 0xc2, 0x7f, 0x01}};

namespace {

constexpr const char* kFramework = "OrrinEngCoreModelServer";
// The late type of the in-memory product references that the session opens as roots.
constexpr const char* kReferenceLateType = "PCCMemZorpReference";

// A registration that fails leaves the library without that entry; say so
// where the host's operator sees it.
void Check(HRESULT hr, const char* what) {
  if (FAILED(hr))
    std::fprintf(stderr, "OrrinEngCoreModelServer: registration of %s failed (0x%08X)\n", what,
                 static_cast<unsigned>(hr));
}

struct OrrinEngCoreModelServerRegistration {
  OrrinEngCoreModelServerRegistration() {
    Check(QORDictionary::RegisterInterface(IID_OrrinIRootOccurrenceProviderSession,
                                           "OrrinIRootOccurrenceProviderSession", kFramework),
          "OrrinIRootOccurrenceProviderSession");
    Check(QORRegisterExtension<OrrinERootOccurrenceProviderSession>(
              "OrrinERootOccurrenceProviderSession", QORExtensionKind::Data, "QORSession",
              IID_OrrinIRootOccurrenceProviderSession, kFramework),
          "OrrinERootOccurrenceProviderSession");
    Check(QORRegisterExtension<OrrinEngRootOccurrenceProviderFactory_cs>(
              "OrrinEngRootOccurrenceProviderFactory_cs", QORExtensionKind::Data, "RTSSingleton_ovnRTS",
              IID_PLMIRootOccurrenceProviderFactory, kFramework),
          "OrrinEngRootOccurrenceProviderFactory_cs");
    Check(QORRegisterExtension<OrrinEngSessionRootOccurrencePrivateProvider>(
              "OrrinEngSessionRootOccurrencePrivateProvider", QORExtensionKind::Code, "QORSession",
              IID_PLMIRootOccurrencePrivateProvider, kFramework),
          "OrrinEngSessionRootOccurrencePrivateProvider");
    Check(QORRegisterExtension<OrrinEngSessionRootOccurrenceProvider>(
              "OrrinEngSessionRootOccurrenceProvider", QORExtensionKind::Code, "QORSession",
              IID_PLMIRootOccurrenceProvider, kFramework),
          "OrrinEngSessionRootOccurrenceProvider");
    Check(QORRegisterExtension<OrrinECoreModelOpenFilter>("OrrinECoreModelOpenFilter", QORExtensionKind::Code,
                                                          kReferenceLateType, IID_OrrinISessionOpenFilter,
                                                          kFramework),
          "OrrinECoreModelOpenFilter");
    Check(QORRegisterExtension<OrrinESessionModelProvider>("OrrinESessionModelProvider",
                                                           QORExtensionKind::Code, kReferenceLateType,
                                                           IID_OrrinISessionModelProvider, kFramework),
          "OrrinESessionModelProvider");
  }
  ~OrrinEngCoreModelServerRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const OrrinEngCoreModelServerRegistration registration;

}  // namespace
