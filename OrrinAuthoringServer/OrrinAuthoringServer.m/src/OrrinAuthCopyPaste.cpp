/*
 * Reads both path lists, hands them to the paste service as borrowed pointers, and clears them at
 * output.
 */
#include "OrrinAuthCopyPaste.h"

#include "OrrinAuthCCPServices.h"
#include "OrrinAuthCommandInput.h"

OrrinAuthCopyPaste::OrrinAuthCopyPaste(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinAuthCopyPaste::~OrrinAuthCopyPaste() = default;

HRESULT OrrinAuthCopyPaste::ProcessInput(const Ovn::Parameters& in) {
  // The result is dropped on purpose: only the targets decide whether the input is accepted.
  OrrinAuthCommandInput::ReadSelectionPaths(in, "selections", selections_);
  const OrrinAuthSelectionRead targets = OrrinAuthCommandInput::ReadSelectionPaths(in, "targets", targets_);
  return targets.withoutPath > 0 ? E_FAIL : targets.hr;
}

HRESULT OrrinAuthCopyPaste::DoExecute() {
  // The collector must exist before the service call, which gets it as a raw pointer.
  _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  _status = OrrinAuthCCPServices::CopyPaste(OrrinAuthCommandInput::Raw(selections_),
                                            OrrinAuthCommandInput::Raw(targets_), _errorMgr.get(), false);
  return ReportOccurrenceLimit(_status);
}

HRESULT OrrinAuthCopyPaste::ProcessOutput(Ovn::Parameters& /*out*/) {
  // Reading appends, so paths left here would join those of a later read.
  selections_.clear();
  targets_.clear();
  return S_OK;
}
