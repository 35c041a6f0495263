#include "LumoCSGenUXComputableSemanticsProcessor.h"

#include <set>
#include <vector>

#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "QORIMmiPrtContainer.h"
#include "QORIPrtContainer.h"

namespace {

// Whether value reaches itself again through the variables that its subtree
// names, directly or through other variables. Such a value is defined
// through itself: it has no value, and asking for one would never end. Every
// getter of every kind reaches a variable only through
// FindVariableProcessor, so refusing the variable there covers them all.
bool IsDefinedThroughItself(const LumoCSGenUXRootSemanticsObject& root,
                            const LumoCSGenUXStructureSemanticsObject* value) {
  std::vector<const LumoCSGenUXBaseSemanticsObject*> pending{value};
  std::set<const LumoCSGenUXBaseSemanticsObject*> seen{value};
  std::vector<LumoCSGenUXBaseSemanticsObject*> children;
  while (!pending.empty()) {
    const LumoCSGenUXBaseSemanticsObject* object = pending.back();
    pending.pop_back();
    QORUnicodeString name;
    LumoCSGenUXStructureSemanticsObject* named = nullptr;
    const auto* structure = dynamic_cast<const LumoCSGenUXStructureSemanticsObject*>(object);
    if (structure && SUCCEEDED(structure->GetVariableName(name)) &&
        SUCCEEDED(root.GetVariable(name, named)) && named) {
      if (named == value) return true;
      if (seen.insert(named).second) pending.push_back(named);
    }
    children.clear();
    object->GetChildren(children);
    for (const LumoCSGenUXBaseSemanticsObject* child : children)
      if (seen.insert(child).second) pending.push_back(child);
  }
  return false;
}

}  // namespace

LumoCSGenUXComputableSemanticsProcessor::LumoCSGenUXComputableSemanticsProcessor() = default;

LumoCSGenUXComputableSemanticsProcessor::~LumoCSGenUXComputableSemanticsProcessor() {
  SetSemanticsObject(nullptr);
  feature_ = nullptr;
}

HRESULT LumoCSGenUXComputableSemanticsProcessor::SetFeature(const QORISpecObject_var& feature) {
  feature_ = feature;
  return S_OK;
}

HRESULT LumoCSGenUXComputableSemanticsProcessor::SetSemanticsObject(
    LumoCSGenUXComputableSemanticsObject* object) {
  if (object) object->AddRef();
  if (object_) object_->Release();
  object_ = object;
  return S_OK;
}

HRESULT LumoCSGenUXComputableSemanticsProcessor::GetGeoFactory(QORGeoFactory_var& factory) const {
  factory = nullptr;
  if (!feature_) return E_FAIL;
  const QORBaseUnknown_var container = feature_->GetFeatContainer();
  if (!container) return E_FAIL;
  const QORIPrtContainer_var part(container.get());
  if (!part) return E_FAIL;
  const QORIMmiPrtContainer_var geometric(part.get());
  if (geometric) factory = geometric->GetGeometricContainer();
  return factory ? S_OK : E_FAIL;
}

LumoCSGenUXStructureSemanticsProcessor::LumoCSGenUXStructureSemanticsProcessor() = default;
LumoCSGenUXStructureSemanticsProcessor::~LumoCSGenUXStructureSemanticsProcessor() = default;

HRESULT LumoCSGenUXStructureSemanticsProcessor::FindVariableProcessor(
    LumoCSGenUXSemanticsProcessorManager& manager,
    LumoCSGenUXComputableSemanticsProcessor*& processor) const {
  const auto* object = dynamic_cast<const LumoCSGenUXStructureSemanticsObject*>(Object());
  QORUnicodeString name;
  if (!object || FAILED(object->GetVariableName(name))) return E_FAIL;
  const LumoICSGenUXFeatureAccessor_var accessor(Feature().get());
  if (!accessor) return E_FAIL;
  LumoCSGenUXRootSemanticsObject* root = nullptr;
  if (FAILED(accessor->GetSemanticsRoot(root, -1)) || !root) return E_FAIL;
  LumoCSGenUXStructureSemanticsObject* value = nullptr;
  if (FAILED(root->GetVariable(name, value)) || !value || IsDefinedThroughItself(*root, value)) return E_FAIL;
  return manager.GetProcessor(value, processor);
}

HRESULT LumoCSGenUXStructureSemanticsProcessor::FindChildProcessor(
    LumoCSGenUXSemanticsProcessorManager& manager, const QORUnicodeString& key,
    LumoCSGenUXComputableSemanticsProcessor*& processor) const {
  LumoCSGenUXBaseSemanticsObject* child = nullptr;
  if (!Object() || FAILED(Object()->GetSingleAttribute(key, child))) return E_FAIL;
  auto* computable = dynamic_cast<LumoCSGenUXComputableSemanticsObject*>(child);
  if (!computable) return E_FAIL;
  return manager.GetProcessor(computable, processor);
}

LumoCSGenUXLiteralSemanticsProcessor::LumoCSGenUXLiteralSemanticsProcessor() = default;
LumoCSGenUXLiteralSemanticsProcessor::~LumoCSGenUXLiteralSemanticsProcessor() = default;
