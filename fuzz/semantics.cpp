// A feature's semantics JSON as a modeler could hand it over: parsed into a
// semantics tree, then built into manipulators and serialised by the
// semantics-based builder, against a small feature with a few inputs.
#include <cstdint>
#include <string>
#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXSemanticsFeatureDouble.h"
#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"
#include "OvnParameters.h"

namespace {

constexpr const char* kFramework = "QORFuzzSemantics";

class Builder : public LumoECSGenUXSemanticsBasedManipulatorsBuilder {};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterSemanticsFeatureExtensions(kFramework);
  QORRegisterExtension<Builder>("QORFuzzSemanticsBuilder", QORExtensionKind::Data, kFeatureType,
                                IID_LumoICSGenUXManipulatorsBuilder, kFramework);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = LLVMFuzzerInitialize(nullptr, nullptr) == 0;
  (void)registered;
  JSON::JIStream stream;
  if (!stream.Parse(QORUnicodeString(std::string(reinterpret_cast<const char*>(data), size)))) return 0;

  QORISpecObject_var feature;
  feature.attach(new FakeFeature());
  FakeFeature& f = *static_cast<FakeFeature*>(feature.get());
  auto* container = new FakeContainer();
  container->factory = QORGeoFactory::Create();
  f.booleans = {{"flip", true}, {"off", false}};
  f.numbers = {{"len", 12.5}, {"width", 4}, {"angle", 30}, {"zero", 0}, {"neg", -3}};
  f.vectors = {{"dir", {1, 0, 0}}, {"up", {0, 0, 1}}, {"null", {0, 0, 0}}};
  f.matrices = {{"frame", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}};
  f.bodies["edge"] = container->factory->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(4, 0, 0));
  f.bodies["other"] = container->factory->CreateLine(QORMathPoint(0, 1, 0), QORMathPoint(0, 1, 5));
  f.paths = f.bodies;
  f.container.attach(container);

  LumoCSGenUXSemanticsParser parser;
  if (FAILED(parser.Parse("Pad", stream, f.root_))) return 0;

  LumoICSGenUXManipulatorsBuilder_var builder(feature.get());
  if (!builder) return 0;
  for (const std::vector<QORUnicodeString>& names :
       {std::vector<QORUnicodeString>{}, std::vector<QORUnicodeString>{"len", "width", "dir"}}) {
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    builder->SerializeAll(names, parameters, outputs);
    for (const JSON::JOStream& output : outputs) (void)output.Stringify();
  }
  return 0;
}
