/*
 * Builds the scene from one optional flag, keeping the resulting code and the root's selection in
 * members until the output step writes them.
 */
#include "OrrinSessionAddModelToScene.h"

#include "OrrinSession3DSyncServices.h"
#include "OrrinSessionCommandInput.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinTypedObjectServices.h"
#include "QORRootOccurrenceMgr.h"

OrrinSessionAddModelToScene::OrrinSessionAddModelToScene(Ovn::Node& node)
    : OrrinBasicOperation(kName, node) {}

HRESULT OrrinSessionAddModelToScene::ProcessInput(const Ovn::Parameters& in) {
  JSON::JIStream json;
  bool read = false;
  const HRESULT hr = OrrinReadParamInput(*this, in, json, read);
  // S_FALSE also leaves here, so without "param_input" the flag keeps its default, true.
  if (hr != S_OK) return hr;
  if (json.Exist("bSpecTree")) bSpecTree_ = json.ReadBoolean("bSpecTree");
  return hr;
}

HRESULT OrrinSessionAddModelToScene::DoExecute() {
  OvnSelectionObject* rootSelection = nullptr;
  _status = OrrinSession3DSyncServices::CreateViewModels(bSpecTree_, rootSelection);
  // Ownership is taken before the code is looked at, so a selection handed back by a failing call
  // is freed too.
  rootSelection_.reset(rootSelection);
  // The client learns why nothing is shown.
  return ReportOccurrenceLimit(_status);
}

HRESULT OrrinSessionAddModelToScene::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  result.Add("status_createviewmodel", SUCCEEDED(_status));
  HRESULT r = Serialize(result.Stringify(), out);
  // The status is already written when "root" is left out; a failing write of "root" becomes the
  // step's code.
  if (SUCCEEDED(r) && SUCCEEDED(_status) && rootSelection_)
    r = OrrinTypedObjectServices::WriteObject(out, "root", OvnSelectionObject::_Type, *rootSelection_);
  return r;
}
