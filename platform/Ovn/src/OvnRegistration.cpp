// What QOROvn declares when it loads: the interfaces of the view-model
// factories and builder, the two factories as extensions of the late type
// "QORSession", and the typed-object functions of OvnSelectionObject. The
// dictionary entries are taken out again when the library unloads; the
// serialiser registry has no removal and keeps its entry for the process.
#include <cstdio>
#include <typeinfo>

#include "OvnISceneBuilder.h"
#include "OvnISceneFactory.h"
#include "OvnIViewModelFactory.h"
#include "OvnParameters.h"
#include "OvnSelectionObject.h"
#include "OvnSelectionObjectSerializer.h"
#include "OvnSessionFactories.h"
#include "QORDictionary.h"

const IID IID_OvnISceneFactory = {
    0x9b2e4f70, 0x51c3, 0x4a8d, {0xb6, 0x0f, 0x23, 0x7a, 0xe1, 0x94, 0x5c, 0x01}};
const IID IID_OvnIViewModelFactory = {
    0x9b2e4f70, 0x51c3, 0x4a8d, {0xb6, 0x0f, 0x23, 0x7a, 0xe1, 0x94, 0x5c, 0x02}};
const IID IID_OvnISceneBuilder = {
    0x9b2e4f70, 0x51c3, 0x4a8d, {0xb6, 0x0f, 0x23, 0x7a, 0xe1, 0x94, 0x5c, 0x03}};

namespace {

constexpr const char* kFramework = "QOROvn";

// A registration that fails leaves the library without that entry; say so
// where the host's operator sees it.
void Check(HRESULT hr, const char* what) {
  if (FAILED(hr))
    std::fprintf(stderr, "QOROvn: registration of %s failed (0x%08X)\n", what, static_cast<unsigned>(hr));
}

struct OvnRegistration {
  OvnRegistration() {
    Check(QORDictionary::RegisterInterface(IID_OvnISceneFactory, "OvnISceneFactory", kFramework),
          "OvnISceneFactory");
    Check(QORDictionary::RegisterInterface(IID_OvnIViewModelFactory, "OvnIViewModelFactory", kFramework),
          "OvnIViewModelFactory");
    Check(QORDictionary::RegisterInterface(IID_OvnISceneBuilder, "OvnISceneBuilder", kFramework),
          "OvnISceneBuilder");
    Check(QORRegisterExtension<OvnSceneFactory>("OvnSceneFactory", QORExtensionKind::Data, "QORSession",
                                                IID_OvnISceneFactory, kFramework),
          "OvnSceneFactory");
    Check(QORRegisterExtension<OvnViewModelFactory>("OvnViewModelFactory", QORExtensionKind::Code,
                                                    "QORSession", IID_OvnIViewModelFactory, kFramework),
          "OvnViewModelFactory");
    Check(Ovn::Parameters::RegisterSerializer(OvnSelectionObject::_Type, typeid(OvnSelectionObject),
                                              OvnSerializeSelectionObject, OvnUnserializeSelectionObject),
          OvnSelectionObject::_Type);
  }
  ~OvnRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const OvnRegistration registration;

}  // namespace
