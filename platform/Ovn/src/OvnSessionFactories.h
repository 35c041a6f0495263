// The scene and view-model factories that QOROvn declares on the late type
// "QORSession", the scene builder and the view trees it builds (private to
// the library).
#pragma once

#include <vector>

#include "OvnISceneFactory.h"
#include "OvnIViewModelFactory.h"
#include "OvnViewTreeKey.h"

// A scene or a view model made by the builder. It holds the root occurrence
// it shows until the builder deletes it.
class OvnBuiltViewTree final : public OvnViewTreeKey {
 public:
  explicit OvnBuiltViewTree(QORBaseUnknown* rootOccurrence);
  // Lets go of the model.
  void Delete() { root_.reset(); }

 private:
  ~OvnBuiltViewTree() override;
  QORBaseUnknown_var root_;
};

class OvnSceneBuilder final : public OvnISceneBuilder {
 public:
  OvnSceneBuilder();
  HRESULT CreateSceneAndViewModel(QORBaseUnknown* rootOccurrence, OvnSceneAndViewModel& built,
                                  bool withSpecTree, bool withRepresentations) override;
  HRESULT DeleteSceneAndViewModel() override;

 protected:
  // Deletes every build still kept.
  ~OvnSceneBuilder() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  struct Build {
    OvnSharableVar<OvnBuiltViewTree> scene;
    OvnSharableVar<OvnBuiltViewTree> viewModel;
  };
  static void Delete(Build& build);
  std::vector<Build> builds_;  // oldest first
};

// Data extension of "QORSession": keeps the session's builder.
class OvnSceneFactory final : public OvnISceneFactory {
 public:
  OvnSceneFactory();
  HRESULT GetSceneBuilder(OvnISceneBuilder*& builder) override;
  HRESULT GetScene(OvnScene*& scene) override;

 protected:
  ~OvnSceneFactory() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  OvnISceneBuilder_var builder_;  // made at the first request
  OvnScene_var scene_;            // made at the first request
};

// Code extension of "QORSession".
class OvnViewModelFactory final : public OvnIViewModelFactory {
 public:
  OvnViewModelFactory();
  HRESULT CreateSelectionObjectsFromPathElement(QORPathElement* path, const OvnViewTreeKey& key,
                                                QORListPtrOvnSelectionObject& list) override;

 protected:
  ~OvnViewModelFactory() override;
  void* QueryOwnInterface(const IID& iid) override;
};
