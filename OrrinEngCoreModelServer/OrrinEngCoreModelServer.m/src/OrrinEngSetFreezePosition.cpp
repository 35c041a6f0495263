/*
 * Command that sets the freeze state of the selected paths, one list of paths and one of wanted
 * states. Execution returns S_OK whatever the service says; the outcome reaches the client through
 * the status and a separate diagnostic entry.
 */
#include "OrrinEngSetFreezePosition.h"

#include "JSONStreams.h"
#include "OrrinEngItemCommandInput.h"
#include "OrrinEngPositionServices.h"
#include "OrrinOperationServices.h"

OrrinEngSetFreezePosition::OrrinEngSetFreezePosition(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinEngSetFreezePosition::~OrrinEngSetFreezePosition() = default;

HRESULT OrrinEngSetFreezePosition::ProcessInput(const Ovn::Parameters& in) {
  const HRESULT hr = OrrinEngItemCommandInput::ReadSelectionPaths(in, "selections", paths_);
  in.ReadBoolArray("freezeStatus", wanted_);
  return hr;
}

HRESULT OrrinEngSetFreezePosition::DoExecute() {
  // Set before the allocation below, so that a throw there leaves a failure in _status.
  _status = E_FAIL;
  // States already there are reported to every client.
  _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  _status = OrrinEngPositionServices::SetFreezePosition(OrrinEngItemCommandInput::Raw(paths_), wanted_,
                                                        _errorMgr.get());
  // A failed change is reported by the output.
  return S_OK;
}

HRESULT OrrinEngSetFreezePosition::ProcessOutput(Ovn::Parameters& out) {
  paths_.clear();
  JSON::JOStream result;
  result.Add("status_freeze_eng_instance", SUCCEEDED(_status));
  // Serialized before the same stream is passed on for the diagnostics, so that what they add
  // stays out of the main answer.
  const HRESULT hr = Serialize(result.Stringify(), out);
  if (SUCCEEDED(ProcessDiagnostic(result, out))) out.WriteString("diagnostic", result.Stringify());
  return hr;
}

HRESULT OrrinEngSetFreezePosition::ProcessDiagnostic(JSON::JOStream& diagnostic, Ovn::Parameters& /*out*/) {
  OrrinOperationServices::WriteJsonDiagnostic(_errorMgr.get(), diagnostic);
  return S_OK;
}
