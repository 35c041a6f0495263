#include "OrrinEngChangeLoadMode.h"

#include <memory>

#include "JSONStreams.h"
#include "OrrinEngSelectionServices.h"
#include "OrrinEngStreamServices.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"

const int OrrinEngChangeLoadMode::cmdVersion = 1;

OrrinEngChangeLoadMode::OrrinEngChangeLoadMode(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

OrrinEngChangeLoadMode::~OrrinEngChangeLoadMode() = default;

HRESULT OrrinEngChangeLoadMode::ProcessInput(const Ovn::Parameters& in) {
  // An absent or unreadable target is the empty name, which switches to the edit mode.
  in.ReadString("targetmode", targetMode_);
  OvnSelectionObject* read = nullptr;
  OrrinTypedObjectServices::ReadObject(in, "selection", OvnSelectionObject::_Type, read);
  const std::unique_ptr<OvnSelectionObject> selection(read);
  if (selection) {
    QORPathElement_var path;
    if (FAILED(OrrinEngSelectionServices::PathElementFromOvnSelectionObject(selection.get(), *path.put())) ||
        !path)
      return E_FAIL;
    path_ = std::move(path);
    return S_OK;
  }
  return in.ReadString("componentId", componentId_);
}

HRESULT OrrinEngChangeLoadMode::DoExecute() {
  _status = OrrinEngStreamServices::SwitchToTargetMode(path_.get(), componentId_, targetMode_);
  return _status;
}

HRESULT OrrinEngChangeLoadMode::ProcessOutput(Ovn::Parameters& out) {
  path_.reset();
  JSON::JOStream result;
  result.Add("status_switch_to_target_mode", SUCCEEDED(_status));
  return Serialize(result.Stringify(), out);
}
