// Enters the meta-classes of the library's interfaces in the dictionary when
// the library loads, and takes them out when it unloads.
#include <cstdio>

#include "LumoCSGenUXInterfaceDefinition.h"
#include "LumoICSGenUXBaseIntegration.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "LumoICSGenUXManipulatorsBuilder.h"
#include "LumoICSGenUXModelObjectFactory.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "LumoICSGenUXModelerIntegration.h"
#include "LumoICSGenUXSemanticsHandler.h"
#include "QORDictionary.h"

namespace {

struct LumoCSGenUXInterfacesRegistration {
  LumoCSGenUXInterfacesRegistration() {
    for (const QORMetaClass* meta :
         {LumoICSGenUXBaseIntegration::MetaObject(), LumoICSGenUXFeatureAccessor::MetaObject(),
          LumoICSGenUXManipulatorsBuilder::MetaObject(), LumoICSGenUXModelObjectFactory::MetaObject(),
          LumoICSGenUXModelObjectLoader::MetaObject(), LumoICSGenUXModelerIntegration::MetaObject(),
          LumoICSGenUXSemanticsHandler::MetaObject()}) {
      // A refused entry leaves the interface unknown to the dictionary; say so
      // where the host's operator sees it.
      const HRESULT hr = meta->Register();
      if (FAILED(hr))
        std::fprintf(stderr, "%s: registration of %s failed (0x%08X)\n", kLumoGenUXInterfacesFramework,
                     meta->GetName(), static_cast<unsigned>(hr));
    }
  }
  ~LumoCSGenUXInterfacesRegistration() { QORDictionary::RemoveFramework(kLumoGenUXInterfacesFramework); }
};

const LumoCSGenUXInterfacesRegistration registration;

}  // namespace
