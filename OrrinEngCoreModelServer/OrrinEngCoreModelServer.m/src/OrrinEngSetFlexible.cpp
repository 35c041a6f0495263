/*
 * Command that sets or clears flexibility on the selected paths within an optional context, and
 * answers with a status that is true only for S_OK.
 */
#include "OrrinEngSetFlexible.h"

#include "JSONStreams.h"
#include "OrrinEngFlexibilityServices.h"
#include "OrrinEngItemCommandInput.h"

OrrinEngSetFlexible::OrrinEngSetFlexible(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinEngSetFlexible::~OrrinEngSetFlexible() = default;

HRESULT OrrinEngSetFlexible::ProcessInput(const Ovn::Parameters& in) {
  const HRESULT selections = OrrinEngItemCommandInput::ReadSelectionPaths(in, "selections", paths_);
  QORPathElement_var context;
  const HRESULT inContext = OrrinEngItemCommandInput::ReadSelectionPath(in, "inContext", context);
  // The context is kept only when both reads succeed. A missing one does not fail the command, and
  // one without a path leaves context_ null.
  if (SUCCEEDED(selections) && SUCCEEDED(inContext)) context_ = std::move(context);
  // The flag is required: its read error is returned ahead of any failure of the selections.
  RETURN_IF_FAILED(in.ReadBool("flexible", flexible_));
  // A selection that designates nothing in the session cannot be set: the
  // command is refused rather than answered as done with it left out.
  return selections;
}

HRESULT OrrinEngSetFlexible::DoExecute() {
  _status = OrrinEngFlexibilityServices::SetFlexible(OrrinEngItemCommandInput::Raw(paths_), context_.get(),
                                                     flexible_);
  return _status;
}

HRESULT OrrinEngSetFlexible::ProcessOutput(Ovn::Parameters& out) {
  paths_.clear();
  context_.reset();
  JSON::JOStream result;
  result.Add("status_set_flexible", _status == S_OK);
  return Serialize(result.Stringify(), out);
}
