#include "OrrinEngGetFreezePosition.h"

#include "JSONStreams.h"
#include "OrrinEngItemCommandInput.h"
#include "OrrinEngPositionServices.h"

OrrinEngGetFreezePosition::OrrinEngGetFreezePosition(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

OrrinEngGetFreezePosition::~OrrinEngGetFreezePosition() = default;

HRESULT OrrinEngGetFreezePosition::ProcessInput(const Ovn::Parameters& in) {
  return OrrinEngItemCommandInput::ReadSelectionPaths(in, "selections", paths_);
}

HRESULT OrrinEngGetFreezePosition::DoExecute() {
  _status = OrrinEngPositionServices::GetFreezePosition(states_, OrrinEngItemCommandInput::Raw(paths_));
  // A failed read is reported by the output.
  return S_OK;
}

HRESULT OrrinEngGetFreezePosition::ProcessOutput(Ovn::Parameters& out) {
  paths_.clear();
  JSON::JOStream result;
  result.Add("status_freeze_eng_instance", SUCCEEDED(_status));
  // A partial read would not say which selection each state belongs to.
  if (SUCCEEDED(_status)) result.Add("freezeStatus", states_);
  return Serialize(result.Stringify(), out);
}
