// Builds the client's view of an opened model: a 3D scene of its root
// occurrence and, on request, the view model of its feature tree. A
// builder keeps what it built until its deletion, which deletes the most
// recent build not yet deleted.
#pragma once

#include "OvnSharableVar.h"
#include "OvnViewTreeKey.h"
#include "QORBaseUnknown.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

QOR_OVN_API extern const IID IID_OvnISceneBuilder;

// What one build made, each held with a reference of the pair's owner.
struct OvnSceneAndViewModel {
  OvnSharableVar<OvnViewTreeKey> scene;
  OvnSharableVar<OvnViewTreeKey> viewModel;  // null when built without the feature tree
};

class QOR_OVN_API OvnISceneBuilder : public QORBaseUnknown {
 public:
  // Builds the scene of rootOccurrence (held by the scene until its
  // deletion) and, with withSpecTree, its view model. withRepresentations
  // asks for the model's representations in the scene; these scenes hold no
  // geometry, so only the test record keeps it (OvnTestHooks). The
  // run-time stack "ovnRTS" must be active (OvnRunTimeStack): E_UNEXPECTED
  // otherwise. E_INVALIDARG for a null root. built is emptied first and
  // receives the build only on success.
  virtual HRESULT CreateSceneAndViewModel(QORBaseUnknown* rootOccurrence, OvnSceneAndViewModel& built,
                                          bool withSpecTree, bool withRepresentations) = 0;
  // Deletes the most recent build not yet deleted: its scene and view model
  // let go of the model and the builder releases them. S_FALSE when nothing
  // is left to delete.
  virtual HRESULT DeleteSceneAndViewModel() = 0;

 protected:
  ~OvnISceneBuilder() override = default;
};

QOR_DECLARE_VAR(OvnISceneBuilder);
