/*
 * Resolves the selections to paths, has the service delete the objects, and releases the paths at
 * output.
 */
#include "OrrinAuthDelete.h"

#include "OrrinAuthCCPServices.h"
#include "OrrinAuthCommandInput.h"

OrrinAuthDelete::OrrinAuthDelete(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinAuthDelete::~OrrinAuthDelete() = default;

HRESULT OrrinAuthDelete::ProcessInput(const Ovn::Parameters& in) {
  const OrrinAuthSelectionRead read =
      OrrinAuthCommandInput::ReadSelectionPaths(in, "selections", selections_);
  // One selection without a path rejects the whole command, so no partial deletion is started from
  // an incomplete list.
  return read.withoutPath > 0 ? E_FAIL : read.hr;
}

HRESULT OrrinAuthDelete::DoExecute() {
  _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  _status = OrrinAuthCCPServices::Delete(OrrinAuthCommandInput::Raw(selections_), _errorMgr.get(), false);
  return _status;
}

HRESULT OrrinAuthDelete::ProcessOutput(Ovn::Parameters& /*out*/) {
  selections_.clear();
  return S_OK;
}
