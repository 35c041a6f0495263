/*
 * Command that deletes the selected instances: input collects their paths, execution passes them
 * to the item services, output answers with a boolean status.
 */
#include "OrrinEngDeleteEngInstance.h"

#include "JSONStreams.h"
#include "OrrinEngEngItemServices.h"
#include "OrrinEngItemCommandInput.h"

const int OrrinEngDeleteEngInstance::cmdVersion = 1;

OrrinEngDeleteEngInstance::OrrinEngDeleteEngInstance(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinEngDeleteEngInstance::~OrrinEngDeleteEngInstance() = default;

HRESULT OrrinEngDeleteEngInstance::ProcessInput(const Ovn::Parameters& in) {
  return OrrinEngItemCommandInput::ReadSelectionPaths(in, "selections", paths_);
}

HRESULT OrrinEngDeleteEngInstance::DoExecute() {
  // Raw only borrows the pointers, so paths_ has to hold its references until the service returns;
  // output clears it afterwards.
  _status = OrrinEngEngItemServices::DeleteEngInstance(OrrinEngItemCommandInput::Raw(paths_));
  return _status;
}

HRESULT OrrinEngDeleteEngInstance::ProcessOutput(Ovn::Parameters& out) {
  paths_.clear();
  JSON::JOStream result;
  result.Add("status_delete_eng_instance", SUCCEEDED(_status));
  return Serialize(result.Stringify(), out);
}
