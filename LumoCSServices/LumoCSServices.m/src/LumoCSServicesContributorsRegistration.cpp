// The two tree contributors, declared when the library loads as data
// extensions of the feature late types for both contributor interfaces;
// their creation functions are exported by plain name.
#include <cstdio>

#include "LumoCSServicesExport.h"
#include "LumoViewModelTreeContributorMechanicalRefPlane.h"
#include "LumoViewModelTreeContributorMechanicalTool.h"
#include "QORDictionary.h"

extern "C" {

// A new contributor with one reference for the caller, or null when it
// cannot be allocated.
LUMO_CS_SERVICES_API QORBaseUnknown*
CreateTIEOvnIViewModelContributorSpecTreeLumoViewModelSpecTreeContributorMechanicalRefPlane() {
  try {
    return static_cast<OvnIViewModelContributorSpecTree*>(
        new LumoViewModelSpecTreeContributorMechanicalRefPlane());
  } catch (...) {
    return nullptr;
  }
}

LUMO_CS_SERVICES_API QORBaseUnknown*
CreateTIEOvnIViewModelContributorSpecTreeLumoViewModelSpecTreeContributorMechanicalTool() {
  try {
    return static_cast<OvnIViewModelContributorSpecTree*>(
        new LumoViewModelSpecTreeContributorMechanicalTool());
  } catch (...) {
    return nullptr;
  }
}
}

namespace {

constexpr const char* kFramework = "LumoCSServices";

struct ContributorEntry {
  const char* className;
  const char* lateType;
  QORDictionary::ExtensionCreator create;
};

constexpr ContributorEntry kContributors[] = {
    {"LumoViewModelSpecTreeContributorMechanicalRefPlane", "MechanicalRefPlane",
     &CreateTIEOvnIViewModelContributorSpecTreeLumoViewModelSpecTreeContributorMechanicalRefPlane},
    {"LumoViewModelSpecTreeContributorMechanicalTool", "MechanicalTool",
     &CreateTIEOvnIViewModelContributorSpecTreeLumoViewModelSpecTreeContributorMechanicalTool},
};

struct LumoCSServicesContributorsRegistration {
  LumoCSServicesContributorsRegistration() {
    for (const ContributorEntry& entry : kContributors)
      for (const IID* iid : {&IID_OvnIViewModelContributorSpecTree, &IID_OvnIViewModelContributorData}) {
        // A refused entry leaves that feature kind without its contributor;
        // say so where the host's operator sees it.
        const HRESULT hr = QORDictionary::RegisterExtension(entry.className, QORExtensionKind::Data,
                                                            entry.lateType, *iid, entry.create, kFramework);
        if (FAILED(hr))
          std::fprintf(stderr, "%s: registration of %s failed (0x%08X)\n", kFramework, entry.className,
                       static_cast<unsigned>(hr));
      }
  }
};

const LumoCSServicesContributorsRegistration registration;

}  // namespace
