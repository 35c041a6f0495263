/*
 * Command that deletes the representations on the selected paths and reports the outcome twice, as
 * a boolean in the main answer and as a word in result_output.
 */
#include "OrrinEngDeleteRepresentation.h"

#include "JSONStreams.h"
#include "OrrinEngEngItemServices.h"
#include "OrrinEngItemCommandInput.h"

const int OrrinEngDeleteRepresentation::cmdVersion = 1;

OrrinEngDeleteRepresentation::OrrinEngDeleteRepresentation(Ovn::Node& node)
    : OrrinBasicOperation(kName, node) {}

OrrinEngDeleteRepresentation::~OrrinEngDeleteRepresentation() = default;

HRESULT OrrinEngDeleteRepresentation::ProcessInput(const Ovn::Parameters& in) {
  // One selection without a path makes this fail, although the paths that were found stay in
  // paths_.
  return OrrinEngItemCommandInput::ReadSelectionPaths(in, "selections", paths_);
}

HRESULT OrrinEngDeleteRepresentation::DoExecute() {
  _status = OrrinEngEngItemServices::DeleteRepresentations(OrrinEngItemCommandInput::Raw(paths_));
  return _status;
}

HRESULT OrrinEngDeleteRepresentation::ProcessOutput(Ovn::Parameters& out) {
  paths_.clear();
  JSON::JOStream result;
  result.Add("status_delete_representation", SUCCEEDED(_status));
  // The command's result is that of the main answer; result_output is written even when this call
  // failed.
  const HRESULT hr = Serialize(result.Stringify(), out);
  JSON::JOStream status;
  status.Add("status", SUCCEEDED(_status) ? "success" : "failure");
  out.WriteString("result_output", status.Stringify());
  return hr;
}
