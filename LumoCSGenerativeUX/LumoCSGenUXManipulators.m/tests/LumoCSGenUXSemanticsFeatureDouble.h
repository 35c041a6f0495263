// A feature for computing semantics outside a modeler: its accessor is a
// data extension of its late type, with inputs by name and a semantics root
// parsed from JSON, in a part container whose geometric factory the caller
// gives. The tests, the fuzz target and the benchmark share it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXLabeledSemanticsObject.h"
#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "QORBody.h"
#include "QORDictionary.h"
#include "QORGeoFactory.h"
#include "QORIFeatureObject.h"
#include "QORIMmiPrtContainer.h"
#include "QORIPrtContainer.h"
#include "QORPathElement.h"

namespace {

constexpr const char* kFeatureType = "LumoSemanticsTestFeature";
constexpr const char* kContainerType = "LumoSemanticsTestContainer";

// A part container whose geometric side is a data extension of its type.
class FakeContainer : public QORIPrtContainer {
 public:
  FakeContainer() { SetLateType(kContainerType); }
  QORBaseUnknown_var GetPart() override { return nullptr; }
  QORGeoFactory_var factory;

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIPrtContainer ? static_cast<QORIPrtContainer*>(this)
                                       : QORIPrtContainer::QueryOwnInterface(iid);
  }
};

class FakeGeometricContainer : public QORIMmiPrtContainer {
 public:
  QORGeoFactory_var GetGeometricContainer() override {
    return static_cast<FakeContainer*>(GetImpl())->factory;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIMmiPrtContainer ? static_cast<QORIMmiPrtContainer*>(this)
                                          : QORIMmiPrtContainer::QueryOwnInterface(iid);
  }
};

// A feature with inputs by name and a semantics root parsed from JSON.
class FakeFeature : public QORISpecObject {
 public:
  FakeFeature() { SetLateType(kFeatureType); }
  QORUnicodeString GetType() override { return "Pad"; }
  bool IsUpToDate() override { return true; }
  QORBaseUnknown_var GetFather() override { return nullptr; }
  QORBaseUnknown_var GetFeatContainer() override { return container; }

  HRESULT Load(const std::string& text) {
    JSON::JIStream stream;
    if (!stream.Parse(QORUnicodeString(text))) return E_FAIL;
    LumoCSGenUXSemanticsParser parser;
    return parser.Parse("Pad", stream, root_);
  }
  // The value of output name.
  LumoCSGenUXComputableSemanticsObject* Output(const char* name) const {
    std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
    root_->GetOutputs(outputs);
    for (auto* output : outputs) {
      QORUnicodeString own;
      LumoCSGenUXStructureSemanticsObject* value = nullptr;
      if (SUCCEEDED(output->GetName(own)) && own == QORUnicodeString(name) &&
          SUCCEEDED(output->GetValue(value)))
        return value;
    }
    return nullptr;
  }

  std::map<std::string, bool> booleans;
  std::map<std::string, double> numbers;
  std::map<std::string, std::vector<double>> vectors;
  std::map<std::string, QORBody_var> bodies;
  // The object each input's selection path leads to.
  std::map<std::string, QORBody_var> paths;
  std::map<std::string, std::vector<std::vector<double>>> matrices;
  int numberReads = 0;
  QORBaseUnknown_var container;
  LumoCSGenUXRootSemanticsObject* root_ = nullptr;

 protected:
  ~FakeFeature() override {
    if (root_) root_->Release();
  }
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORISpecObject ? static_cast<QORISpecObject*>(this) : QORISpecObject::QueryOwnInterface(iid);
  }
};

template <class M, class V>
HRESULT Find(const M& map, const QORUnicodeString& name, V& value) {
  const auto it = map.find(name.str());
  if (it == map.end()) return E_FAIL;
  value = it->second;
  return S_OK;
}

class FakeAccessor : public LumoICSGenUXFeatureAccessor {
 public:
  HRESULT GetInputNames(std::vector<QORUnicodeString>&) override { return E_NOTIMPL; }
  HRESULT GetInputBody(const QORUnicodeString& name, QORBody_var& body, int) override {
    return Find(Feature().bodies, name, body);
  }
  HRESULT GetInputBoolean(const QORUnicodeString& name, bool& value, int) override {
    return Find(Feature().booleans, name, value);
  }
  HRESULT GetInputNumber(const QORUnicodeString& name, double& value, int) override {
    ++Feature().numberReads;
    return Find(Feature().numbers, name, value);
  }
  HRESULT GetInputMatrix(const QORUnicodeString& name, std::vector<std::vector<double>>& rows, int) override {
    return Find(Feature().matrices, name, rows);
  }
  HRESULT GetInputVector(const QORUnicodeString& name, std::vector<double>& value, int) override {
    return Find(Feature().vectors, name, value);
  }
  // Appends the input's selected object to the caller's path.
  HRESULT GetInputPathElement(const QORUnicodeString& name, QORPathElement*& path, int) override {
    QORBody_var leaf;
    if (!path || FAILED(Find(Feature().paths, name, leaf))) return E_FAIL;
    return path->AddChildElement(leaf.get());
  }
  HRESULT GetInputString(const QORUnicodeString&, QORUnicodeString&, int) override { return E_NOTIMPL; }
  HRESULT GetSemanticsRoot(LumoCSGenUXRootSemanticsObject*& root, int) override {
    root = Feature().root_;
    return root ? S_OK : E_FAIL;
  }

 private:
  FakeFeature& Feature() { return *static_cast<FakeFeature*>(GetImpl()); }
};

// Enters the accessor and the geometric container extensions under the
// given framework; the first failing registration's code.
inline HRESULT RegisterSemanticsFeatureExtensions(const char* framework) {
  const HRESULT accessor = QORRegisterExtension<FakeAccessor>(
      "LumoSemanticsTestAccessor", QORExtensionKind::Data, kFeatureType, IID_LumoICSGenUXFeatureAccessor, framework);
  if (FAILED(accessor)) return accessor;
  return QORRegisterExtension<FakeGeometricContainer>("LumoSemanticsTestGeometricContainer", QORExtensionKind::Data,
                                                      kContainerType, IID_QORIMmiPrtContainer, framework);
}

}  // namespace
