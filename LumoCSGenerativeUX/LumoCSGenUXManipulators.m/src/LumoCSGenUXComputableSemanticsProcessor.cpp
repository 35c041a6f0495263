#include "LumoCSGenUXComputableSemanticsProcessor.h"

#include <typeinfo>
#include <vector>

#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "QORIMmiPrtContainer.h"
#include "QORIPrtContainer.h"

LumoCSGenUXComputableSemanticsProcessor::LumoCSGenUXComputableSemanticsProcessor() = default;

LumoCSGenUXComputableSemanticsProcessor::~LumoCSGenUXComputableSemanticsProcessor() {
  SetSemanticsObject(nullptr);
  feature_ = nullptr;
}

bool LumoCSGenUXComputableSemanticsProcessor::ForwardsToVariable() const { return false; }

void LumoCSGenUXComputableSemanticsProcessor::ComputeForVariableReaders(LumoCSGenUXSemanticsProcessorManager&) {}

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
  // A value defined through itself has none, and asking for one would never
  // end. Every getter of every kind reaches a variable only here, so refusing
  // the variable here covers them all.
  if (FAILED(root->GetVariable(name, value)) || !value || root->IsDefinedThroughItself(value)) return E_FAIL;
  return manager.GetProcessor(value, processor);
}

HRESULT LumoCSGenUXStructureSemanticsProcessor::SkipForwardingLinks(
    LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXComputableSemanticsProcessor*& processor) const {
  const std::type_info& kind = typeid(*processor);
  std::vector<LumoCSGenUXComputableSemanticsProcessor*> links;
  LumoCSGenUXComputableSemanticsProcessor* current = processor;
  while (current->ForwardsToVariable() && typeid(*current) == kind) {
    if (current->forwardsTo_) {
      current = current->forwardsTo_;
      break;
    }
    const auto* link = dynamic_cast<const LumoCSGenUXStructureSemanticsProcessor*>(current);
    LumoCSGenUXComputableSemanticsProcessor* next = nullptr;
    // A link that finds no variable fails, as it would have; values defined
    // through themselves are refused there, so the loop ends.
    if (!link || FAILED(link->FindVariableProcessor(manager, next)) || !next) return E_FAIL;
    links.push_back(current);
    current = next;
  }
  for (LumoCSGenUXComputableSemanticsProcessor* link : links) link->forwardsTo_ = current;
  processor = current;
  return S_OK;
}

void LumoCSGenUXStructureSemanticsProcessor::SettleInDependencyOrder(
    LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXComputableSemanticsProcessor* processor) const {
  if (!processor || processor->settled_ || processor->settling_) return;
  const LumoICSGenUXFeatureAccessor_var accessor(Feature().get());
  LumoCSGenUXRootSemanticsObject* root = nullptr;
  if (!accessor || FAILED(accessor->GetSemanticsRoot(root, -1)) || !root) return;
  // Each value on the stack is settled once every value it names is. A
  // value being settled is never named below itself, the values on cycles
  // being left out.
  struct Step {
    LumoCSGenUXComputableSemanticsProcessor* processor;
    const std::vector<LumoCSGenUXStructureSemanticsObject*>* named;
    size_t next;
  };
  std::vector<Step> steps;
  auto enter = [&](LumoCSGenUXComputableSemanticsProcessor* entered) {
    entered->settling_ = true;
    const auto* value = dynamic_cast<const LumoCSGenUXStructureSemanticsObject*>(entered->Object());
    steps.push_back(Step{entered, &root->GetNamedVariableValues(value), 0});
  };
  try {
    enter(processor);
    while (!steps.empty()) {
      Step& step = steps.back();
      if (step.next < step.named->size()) {
        LumoCSGenUXStructureSemanticsObject* value = (*step.named)[step.next++];
        LumoCSGenUXComputableSemanticsProcessor* next = nullptr;
        if (!root->IsDefinedThroughItself(value) && SUCCEEDED(manager.GetProcessor(value, next)) && next &&
            !next->settled_ && !next->settling_)
          enter(next);
        continue;
      }
      // What the readers of the value ask of it, computed now that each
      // value it depends on answers from what it keeps: no nested call
      // goes further than one variable.
      step.processor->ComputeForVariableReaders(manager);
      step.processor->settling_ = false;
      step.processor->settled_ = true;
      steps.pop_back();
    }
  } catch (...) {
    // A value whose computation raised is left as it was.
    for (const Step& step : steps) step.processor->settling_ = false;
    throw;
  }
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
