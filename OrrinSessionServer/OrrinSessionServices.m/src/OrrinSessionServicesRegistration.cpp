// Interfaces and extensions of the session services, registered with the
// object modeler's dictionary when the library loads and taken out again when
// it unloads.
#include <cstdio>

#include "OrrinISessionModelProvider.h"
#include "OrrinISessionOpenFilter.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionServerManager.h"
#include "QORDictionary.h"

const IID IID_OrrinISessionServerManager = {
    0x3c51e0a2, 0x6d84, 0x4f1b, {0xa7, 0x3e, 0x52, 0x19, 0xc8, 0x0d, 0x4b, 0x61}};
const IID IID_OrrinISessionModelProvider = {
    0x3c51e0a2, 0x6d84, 0x4f1b, {0xa7, 0x3e, 0x52, 0x19, 0xc8, 0x0d, 0x4b, 0x62}};
const IID IID_OrrinISessionOpenFilter = {
    0x3c51e0a2, 0x6d84, 0x4f1b, {0xa7, 0x3e, 0x52, 0x19, 0xc8, 0x0d, 0x4b, 0x63}};

namespace {

constexpr const char* kFramework = "OrrinSessionServer";

// A registration that fails leaves the library without that entry; say so
// where the host's operator sees it.
void Check(HRESULT hr, const char* what) {
  if (FAILED(hr))
    std::fprintf(stderr, "OrrinSessionServer: registration of %s failed (0x%08X)\n", what,
                 static_cast<unsigned>(hr));
}

struct OrrinSessionServicesRegistration {
  OrrinSessionServicesRegistration() {
    Check(QORDictionary::RegisterInterface(IID_OrrinISessionServerManager, "OrrinISessionServerManager",
                                           kFramework),
          "OrrinISessionServerManager");
    Check(QORDictionary::RegisterInterface(IID_OrrinISessionModelProvider, "OrrinISessionModelProvider",
                                           kFramework),
          "OrrinISessionModelProvider");
    Check(
        QORDictionary::RegisterInterface(IID_OrrinISessionOpenFilter, "OrrinISessionOpenFilter", kFramework),
        "OrrinISessionOpenFilter");
    Check(QORRegisterExtension<OrrinSessionServerManager>("OrrinSessionServerManager", QORExtensionKind::Data,
                                                          "QORSession", IID_OrrinISessionServerManager,
                                                          kFramework),
          "OrrinSessionServerManager");
  }
  ~OrrinSessionServicesRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const OrrinSessionServicesRegistration registration;

}  // namespace
