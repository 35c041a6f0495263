/*
 * Command that has the item services create a representation on the selected path. Execution keeps
 * the service result in _status, which output writes in two forms: a boolean in the main answer
 * and a word in result_output.
 */
#include "OrrinEngCreateRepresentation.h"

#include "JSONStreams.h"
#include "OrrinEngEngItemServices.h"
#include "OrrinEngItemCommandInput.h"

const int OrrinEngCreateRepresentation::cmdVersion = 1;

OrrinEngCreateRepresentation::OrrinEngCreateRepresentation(Ovn::Node& node, int version)
    : OrrinBasicOperation(kName, node), version_(version) {}

OrrinEngCreateRepresentation::~OrrinEngCreateRepresentation() = default;

HRESULT OrrinEngCreateRepresentation::ProcessInput(const Ovn::Parameters& in) {
  // The result is not looked at: without a usable selection the service is called with a null
  // path.
  OrrinEngItemCommandInput::ReadSelectionPath(in, "selection", path_);
  if (version_ >= 2) {
    in.ReadInt32("designRange", designRange_);
    in.ReadString("representationName", representationName_);
  }
  return S_OK;
}

HRESULT OrrinEngCreateRepresentation::DoExecute() {
  _status = OrrinEngEngItemServices::CreateRepresentation(path_.get(), designRange_, representationName_);
  return ReportOccurrenceLimit(_status);
}

HRESULT OrrinEngCreateRepresentation::ProcessOutput(Ovn::Parameters& out) {
  path_.reset();
  JSON::JOStream result;
  result.Add("status_create_representation", SUCCEEDED(_status));
  const HRESULT hr = Serialize(result.Stringify(), out);
  JSON::JOStream status;
  // Any success code counts here, so S_FALSE gives true above and "success" in this entry.
  status.Add("status", SUCCEEDED(_status) ? "success" : "failure");
  out.WriteString("result_output", status.Stringify());
  return hr;
}
