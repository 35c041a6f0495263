/*
 * Moves the selections under the targets through the cut-and-paste service, holding the paths from
 * input until output.
 */
#include "OrrinAuthCutPaste.h"

#include "OrrinAuthCCPServices.h"
#include "OrrinAuthCommandInput.h"

OrrinAuthCutPaste::OrrinAuthCutPaste(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinAuthCutPaste::~OrrinAuthCutPaste() = default;

HRESULT OrrinAuthCutPaste::ProcessInput(const Ovn::Parameters& in) {
  OrrinAuthCommandInput::ReadSelectionPaths(in, "selections", selections_);
  const OrrinAuthSelectionRead targets = OrrinAuthCommandInput::ReadSelectionPaths(in, "targets", targets_);
  // A target without a path fails the input even when the array read itself succeeded.
  return targets.withoutPath > 0 ? E_FAIL : targets.hr;
}

HRESULT OrrinAuthCutPaste::DoExecute() {
  _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  // The raw vectors are temporaries; the members keep the paths alive during the call.
  _status = OrrinAuthCCPServices::CutPaste(OrrinAuthCommandInput::Raw(selections_),
                                           OrrinAuthCommandInput::Raw(targets_), _errorMgr.get(), false);
  return ReportOccurrenceLimit(_status);
}

HRESULT OrrinAuthCutPaste::ProcessOutput(Ovn::Parameters& /*out*/) {
  selections_.clear();
  targets_.clear();
  return S_OK;
}
