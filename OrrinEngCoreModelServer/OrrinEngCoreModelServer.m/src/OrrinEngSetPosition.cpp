/*
 * Command that moves a selection to the position the client sends, relative to an optional
 * context, and answers with that position and a status. Execution returns S_OK even when the move
 * fails, so the status is what tells the client.
 */
#include "OrrinEngSetPosition.h"

#include "JSONStreams.h"
#include "OrrinEngPlacement.h"
#include "OrrinEngPositionCommandInput.h"
#include "OrrinEngPositionServices.h"
#include "OrrinTypedObjectServices.h"

const int OrrinEngSetPosition::cmdVersion = 1;

OrrinEngSetPosition::OrrinEngSetPosition(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinEngSetPosition::~OrrinEngSetPosition() = default;

HRESULT OrrinEngSetPosition::ProcessInput(const Ovn::Parameters& in) {
  HRESULT hr = OrrinEngPositionCommandInput::ReadSelectionAndContext(in, selectionPath_, contextPath_);
  QORMathTransformation* read = nullptr;
  HRESULT positionHr = OrrinTypedObjectServices::ReadObject(in, "position", "QORMathTransformation", read);
  position_.reset(read);
  // An entry that cannot be read at all is a failure of its own kind here.
  if (FAILED(positionHr)) positionHr = E_FAIL;
  // A failure has the top bit set, so the or keeps one from either side: S_OK | E_FAIL is E_FAIL.
  // Both sides fail only with E_FAIL, so two failures do not mix into another code.
  hr |= positionHr;
  return position_ ? hr : E_FAIL;
}

HRESULT OrrinEngSetPosition::DoExecute() {
  if (position_ && !OrrinEngIsPlacement(*position_)) {
    // The client is told why in the diagnostic.
    _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
    OrrinEngRecordRefusedPlacement(_errorMgr.get());
  }
  // A matrix recorded as refused above still goes to the service, whose result becomes the status.
  _status = position_
                ? OrrinEngPositionServices::SetPosition(selectionPath_.get(), *position_, contextPath_.get())
                : E_FAIL;
  // A failed change is reported by the output.
  return S_OK;
}

HRESULT OrrinEngSetPosition::ProcessOutput(Ovn::Parameters& out) {
  // Stays a failure when there is no position, and the command then ends without a status.
  HRESULT hr = E_FAIL;
  if (position_)
    hr = OrrinTypedObjectServices::WriteObject(out, "position", "QORMathTransformation", *position_);
  selectionPath_.reset();
  contextPath_.reset();
  if (FAILED(hr)) return hr;
  JSON::JOStream result;
  result.Add("status_set_position", SUCCEEDED(_status));
  return Serialize(result.Stringify(), out);
}
