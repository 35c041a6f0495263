// Deletes the client's 3D scene and view model of the session's model.
#pragma once

#include "OrrinBasicOperation.h"

class OrrinSessionRemoveModelFromScene : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionRemoveModelFromScene";
  explicit OrrinSessionRemoveModelFromScene(Ovn::Node& node);

  // OrrinSession3DSyncServices::DeleteViewModels' code.
  HRESULT DoExecute() override;
  // {"status_deleteviewmodel": bool}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;
};
