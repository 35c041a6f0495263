/*
 * Has the 3D synchronisation services delete the view models and writes the outcome as one JSON
 * boolean.
 */
#include "OrrinSessionRemoveModelFromScene.h"

#include "OrrinSession3DSyncServices.h"

OrrinSessionRemoveModelFromScene::OrrinSessionRemoveModelFromScene(Ovn::Node& node)
    : OrrinBasicOperation(kName, node) {}

HRESULT OrrinSessionRemoveModelFromScene::DoExecute() {
  _status = OrrinSession3DSyncServices::DeleteViewModels();
  return _status;
}

HRESULT OrrinSessionRemoveModelFromScene::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  // Any success code counts, S_FALSE included.
  result.Add("status_deleteviewmodel", SUCCEEDED(_status));
  return Serialize(result.Stringify(), out);
}
