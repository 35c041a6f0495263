// Builds the client's 3D scene (and, with "bSpecTree", the view model of the
// feature tree) for the session's single root, and hands back the
// root's selection object ("root").
#pragma once

#include <memory>

#include "OrrinBasicOperation.h"
#include "OvnSelectionObject.h"

class OrrinSessionAddModelToScene : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionAddModelToScene";
  explicit OrrinSessionAddModelToScene(Ovn::Node& node);

  // "param_input": "bSpecTree" (bool, default true). S_FALSE without
  // "param_input"; E_FAIL for a text that is not JSON.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinSession3DSyncServices::CreateViewModels' code.
  HRESULT DoExecute() override;
  // {"status_createviewmodel": bool}, then the typed object "root" when one
  // was made.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  bool bSpecTree_ = true;
  std::unique_ptr<OvnSelectionObject> rootSelection_;
};
