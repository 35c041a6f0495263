/*
 * Answers the position of a selection, relative to a context path when one is given and absolute
 * otherwise. The service result travels in _status rather than as the result of execution, and
 * output sends it beside the position.
 */
#include "OrrinEngGetPosition.h"

#include "JSONStreams.h"
#include "OrrinEngPositionCommandInput.h"
#include "OrrinEngPositionServices.h"
#include "OrrinTypedObjectServices.h"

const int OrrinEngGetPosition::cmdVersion = 1;

OrrinEngGetPosition::OrrinEngGetPosition(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

OrrinEngGetPosition::~OrrinEngGetPosition() = default;

HRESULT OrrinEngGetPosition::ProcessInput(const Ovn::Parameters& in) {
  return OrrinEngPositionCommandInput::ReadSelectionAndContext(in, selectionPath_, contextPath_);
}

HRESULT OrrinEngGetPosition::DoExecute() {
  _status = OrrinEngPositionServices::GetPosition(position_, selectionPath_.get(), contextPath_.get());
  // A failed read is reported by the output, with the position it holds.
  return S_OK;
}

HRESULT OrrinEngGetPosition::ProcessOutput(Ovn::Parameters& out) {
  // The position is written first, but its result is judged only after both paths are released; if
  // the write failed, no status is written.
  const HRESULT hr =
      OrrinTypedObjectServices::WriteObject(out, "position", "QORMathTransformation", position_);
  selectionPath_.reset();
  contextPath_.reset();
  if (FAILED(hr)) return hr;
  JSON::JOStream result;
  result.Add("status_get_position", SUCCEEDED(_status));
  return Serialize(result.Stringify(), out);
}
