/*
 * Writes one attributes text to the selected objects through the item service and reports success
 * as a JSON flag.
 */
#include "OrrinAuthSetAttributes.h"

#include "JSONStreams.h"
#include "OrrinAuthCommandInput.h"
#include "OrrinAuthEngItemServices.h"

OrrinAuthSetAttributes::OrrinAuthSetAttributes(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinAuthSetAttributes::~OrrinAuthSetAttributes() = default;

HRESULT OrrinAuthSetAttributes::ProcessInput(const Ovn::Parameters& in) {
  const OrrinAuthSelectionRead read =
      OrrinAuthCommandInput::ReadSelectionPaths(in, "selections", selections_);
  const HRESULT selections = read.withoutPath > 0 ? E_FAIL : read.hr;
  // Both reads always run. The failure bit survives the or, but two different failures can blend
  // into another code: 0x80004005 with 0x80070057 gives 0x80074057.
  return in.ReadString("attributes", attributes_) | selections;
}

HRESULT OrrinAuthSetAttributes::DoExecute() {
  _status = OrrinAuthEngItemServices::SetAttributes(OrrinAuthCommandInput::Raw(selections_), attributes_);
  return _status;
}

HRESULT OrrinAuthSetAttributes::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  // Any non-negative status counts, S_FALSE included.
  result.Add("status_set_attributes", SUCCEEDED(_status));
  return Serialize(result.Stringify(), out);
}
