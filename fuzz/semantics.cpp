// A feature's semantics JSON as a modeler could hand it over: parsed into a
// semantics tree, then built into manipulators and serialised by the
// semantics-based builder, against a small feature with a few inputs.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "OvnParameters.h"
#include "QORBody.h"
#include "QORDictionary.h"
#include "QORGeoFactory.h"
#include "QORIFeatureObject.h"
#include "QORIMmiPrtContainer.h"
#include "QORIPrtContainer.h"
#include "QORPathElement.h"

namespace {

constexpr const char* kFramework = "QORFuzzSemantics";
constexpr const char* kFeatureType = "QORFuzzSemanticsFeature";
constexpr const char* kContainerType = "QORFuzzSemanticsContainer";

class Container : public QORIPrtContainer {
 public:
  Container() { SetLateType(kContainerType); }
  QORBaseUnknown_var GetPart() override { return nullptr; }
  QORGeoFactory_var factory = QORGeoFactory::Create();

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIPrtContainer ? static_cast<QORIPrtContainer*>(this) : QORIPrtContainer::QueryOwnInterface(iid);
  }
};

class GeometricContainer : public QORIMmiPrtContainer {
 public:
  QORGeoFactory_var GetGeometricContainer() override { return static_cast<Container*>(GetImpl())->factory; }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIMmiPrtContainer ? static_cast<QORIMmiPrtContainer*>(this)
                                          : QORIMmiPrtContainer::QueryOwnInterface(iid);
  }
};

class Feature : public QORISpecObject {
 public:
  Feature() { SetLateType(kFeatureType); }
  QORUnicodeString GetType() override { return "Pad"; }
  bool IsUpToDate() override { return true; }
  QORBaseUnknown_var GetFather() override { return nullptr; }
  QORBaseUnknown_var GetFeatContainer() override { return container; }

  QORBaseUnknown_var container;
  std::map<std::string, bool> booleans{{"flip", true}, {"off", false}};
  std::map<std::string, double> numbers{{"len", 12.5}, {"width", 4}, {"angle", 30}, {"zero", 0}, {"neg", -3}};
  std::map<std::string, std::vector<double>> vectors{{"dir", {1, 0, 0}}, {"up", {0, 0, 1}}, {"null", {0, 0, 0}}};
  std::map<std::string, std::vector<std::vector<double>>> matrices{
      {"frame", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}};
  std::map<std::string, QORBody_var> bodies;
  LumoCSGenUXRootSemanticsObject* root = nullptr;

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORISpecObject ? static_cast<QORISpecObject*>(this) : QORISpecObject::QueryOwnInterface(iid);
  }
  ~Feature() override {
    if (root) root->Release();
  }
};

template <class M, class V>
HRESULT Find(const M& map, const QORUnicodeString& name, V& value) {
  const auto it = map.find(name.str());
  if (it == map.end()) return E_FAIL;
  value = it->second;
  return S_OK;
}

class Accessor : public LumoICSGenUXFeatureAccessor {
 public:
  HRESULT GetInputNames(std::vector<QORUnicodeString>&) override { return E_NOTIMPL; }
  HRESULT GetInputBody(const QORUnicodeString& name, QORBody_var& body, int) override {
    return Find(Of().bodies, name, body);
  }
  HRESULT GetInputBoolean(const QORUnicodeString& name, bool& value, int) override {
    return Find(Of().booleans, name, value);
  }
  HRESULT GetInputNumber(const QORUnicodeString& name, double& value, int) override {
    return Find(Of().numbers, name, value);
  }
  HRESULT GetInputMatrix(const QORUnicodeString& name, std::vector<std::vector<double>>& rows, int) override {
    return Find(Of().matrices, name, rows);
  }
  HRESULT GetInputVector(const QORUnicodeString& name, std::vector<double>& value, int) override {
    return Find(Of().vectors, name, value);
  }
  HRESULT GetInputPathElement(const QORUnicodeString& name, QORPathElement*& path, int) override {
    QORBody_var leaf;
    if (!path || FAILED(Find(Of().bodies, name, leaf))) return E_FAIL;
    return path->AddChildElement(leaf.get());
  }
  HRESULT GetInputString(const QORUnicodeString&, QORUnicodeString&, int) override { return E_NOTIMPL; }
  HRESULT GetSemanticsRoot(LumoCSGenUXRootSemanticsObject*& root, int) override {
    root = Of().root;
    return root ? S_OK : E_FAIL;
  }

 private:
  Feature& Of() { return *static_cast<Feature*>(GetImpl()); }
};

class Builder : public LumoECSGenUXSemanticsBasedManipulatorsBuilder {};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QORRegisterExtension<Accessor>("QORFuzzSemanticsAccessor", QORExtensionKind::Data, kFeatureType,
                                 IID_LumoICSGenUXFeatureAccessor, kFramework);
  QORRegisterExtension<GeometricContainer>("QORFuzzSemanticsGeometricContainer", QORExtensionKind::Data,
                                           kContainerType, IID_QORIMmiPrtContainer, kFramework);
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
  feature.attach(new Feature());
  Feature& f = *static_cast<Feature*>(feature.get());
  auto* container = new Container();
  f.bodies["edge"] = container->factory->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(4, 0, 0));
  f.bodies["other"] = container->factory->CreateLine(QORMathPoint(0, 1, 0), QORMathPoint(0, 1, 5));
  f.container.attach(container);

  LumoCSGenUXSemanticsParser parser;
  if (FAILED(parser.Parse("Pad", stream, f.root))) return 0;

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
