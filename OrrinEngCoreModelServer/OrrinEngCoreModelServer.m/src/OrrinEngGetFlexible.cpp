#include "OrrinEngGetFlexible.h"

#include <memory>

#include "JSONStreams.h"
#include "OrrinEngFlexibilityServices.h"
#include "OrrinEngItemCommandInput.h"
#include "OrrinEngSelectionServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnViewTreeKey.h"

OrrinEngGetFlexible::OrrinEngGetFlexible(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

OrrinEngGetFlexible::~OrrinEngGetFlexible() = default;

HRESULT OrrinEngGetFlexible::ProcessInput(const Ovn::Parameters& in) {
  if (FAILED(OrrinEngItemCommandInput::ReadSelectionPath(in, "inContext", inContext_)) || !inContext_)
    return E_FAIL;
  return S_OK;
}

HRESULT OrrinEngGetFlexible::DoExecute() {
  std::vector<QORPathElement*> found;
  _status = OrrinEngFlexibilityServices::GetFlexible(inContext_.get(), found, values_, flexible_);
  for (QORPathElement* path : found) {
    QORPathElement_var held;
    held.attach(path);
    repositionables_.push_back(std::move(held));
  }
  return _status;
}

HRESULT OrrinEngGetFlexible::ProcessOutput(Ovn::Parameters& out) {
  inContext_.reset();
  if (repositionables_.size() == values_.size() && !values_.empty()) {
    out.WriteInt32Array("repositionableValues", values_);
    OrrinISessionServerManager_var manager;
    OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
    OvnSharableVar<OvnViewModelSharableObject> viewModel;
    if (manager) manager->GetViewModel(*viewModel.put());
    if (const auto* key = dynamic_cast<const OvnViewTreeKey*>(viewModel.get())) {
      std::vector<std::unique_ptr<OvnSelectionObject>> selections;
      for (const QORPathElement_var& path : repositionables_) {
        OvnSelectionObject* made = nullptr;
        OrrinEngSelectionServices::OvnSelectionObjectFromPathElement(path.get(), *key, made);
        if (made) selections.emplace_back(made);
      }
      std::vector<OvnSelectionObject*> raw;
      for (const auto& selection : selections) raw.push_back(selection.get());
      // The values are the answer; the selection objects only help the client.
      OrrinTypedObjectServices::WriteObjectArray(out, "repositionables", OvnSelectionObject::_Type, raw);
    }
  }
  repositionables_.clear();
  JSON::JOStream result;
  result.Add("status_get_flexible", flexible_);
  return Serialize(result.Stringify(), out);
}
