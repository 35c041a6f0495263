/*
 * Serves a scene, a scene builder and the conversion of paths into selection objects. The scene
 * factory makes the scene and the builder once and then hands out the same ones, adding a
 * reference for the caller. The builder wraps view trees around a root occurrence and keeps its
 * own references, so it can delete builds, newest first, while callers still hold the trees. Codes
 * and counts from OvnHooks() can replace or change the outcome of the builder's steps, of getting
 * the builder and of the conversion.
 */
#include "OvnSessionFactories.h"

#include <memory>
#include <new>

#include "OvnRunTimeStack.h"
#include "OvnSelectionObject.h"
#include "OvnTestHooksState.h"
#include "QORListPtrOvnSelectionObject.h"

namespace {

// Runs for refused and failed steps as well, with the code that the caller gets back.
void Record(OvnTestHooks::SceneBuilderStep step, HRESULT result, bool withSpecTree = false,
            bool withRepresentations = false) {
  try {
    OvnHooks().builderCalls.push_back({step, result, withSpecTree, withRepresentations});
  } catch (const std::bad_alloc&) {
    // The record is for tests only; the builder's work does not depend on it.
  }
}

}  // namespace

// ---- built view trees

OvnBuiltViewTree::OvnBuiltViewTree(QORBaseUnknown* rootOccurrence) {
  // The occurrence as given, held until the deletion.
  rootOccurrence->AddRef();
  // attach takes over the reference added above, so the count rises by one in all. The occurrence
  // must not be null; CreateSceneAndViewModel rules that out before it comes here.
  root_.attach(rootOccurrence);
}

OvnBuiltViewTree::~OvnBuiltViewTree() = default;

// ---- builder

OvnSceneBuilder::OvnSceneBuilder() = default;

// Works from the newest build back, as DeleteSceneAndViewModel does. Trees that callers still hold
// outlive the builder, but without their root occurrence.
OvnSceneBuilder::~OvnSceneBuilder() {
  while (!builds_.empty()) {
    Delete(builds_.back());
    builds_.pop_back();
  }
}

void* OvnSceneBuilder::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OvnISceneBuilder) return static_cast<OvnISceneBuilder*>(this);
  return OvnISceneBuilder::QueryOwnInterface(iid);
}

// Makes the trees let go of the root occurrence; the trees themselves go with their last
// reference. viewModel is null for a build made without withSpecTree.
void OvnSceneBuilder::Delete(Build& build) {
  if (build.scene) build.scene->Delete();
  if (build.viewModel) build.viewModel->Delete();
}

HRESULT OvnSceneBuilder::CreateSceneAndViewModel(QORBaseUnknown* rootOccurrence, OvnSceneAndViewModel& built,
                                                 bool withSpecTree, bool withRepresentations) {
  built.scene.reset();
  built.viewModel.reset();
  // A hook code other than S_OK, even S_FALSE, skips the build and is returned, with both outputs
  // left empty.
  HRESULT hr = OvnHooks().createFault;
  if (hr == S_OK) {
    if (!OvnRunTimeStack::IsActive("ovnRTS")) {
      hr = E_UNEXPECTED;
    } else if (!rootOccurrence) {
      hr = E_INVALIDARG;
    } else {
      try {
        // If the second tree or the push_back runs out of memory, this local frees what was made.
        // The caller's outputs are filled only after both have succeeded, so they are still empty
        // then.
        Build build;
        build.scene.attach(new OvnBuiltViewTree(rootOccurrence));
        if (withSpecTree) build.viewModel.attach(new OvnBuiltViewTree(rootOccurrence));
        builds_.push_back(build);  // a copy: the builder's references
        // The caller's references.
        const auto share = [](OvnBuiltViewTree* tree, OvnSharableVar<OvnViewTreeKey>& out) {
          if (tree) tree->AddRef();
          out.attach(tree);
        };
        share(build.scene.get(), built.scene);
        share(build.viewModel.get(), built.viewModel);
      } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
      }
    }
  }
  Record(OvnTestHooks::SceneBuilderStep::Create, hr, withSpecTree, withRepresentations);
  return hr;
}

HRESULT OvnSceneBuilder::DeleteSceneAndViewModel() {
  HRESULT hr = OvnHooks().deleteFault;
  // A hook code leaves the newest build in place, so a later call can still delete it. With no
  // builds the answer is S_FALSE, which still counts as success.
  if (hr == S_OK) {
    if (builds_.empty()) {
      hr = S_FALSE;
    } else {
      Delete(builds_.back());
      builds_.pop_back();
    }
  }
  Record(OvnTestHooks::SceneBuilderStep::Delete, hr);
  return hr;
}

// ---- scene factory

OvnSceneFactory::OvnSceneFactory() = default;

OvnSceneFactory::~OvnSceneFactory() = default;

void* OvnSceneFactory::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OvnISceneFactory) return static_cast<OvnISceneFactory*>(this);
  return OvnISceneFactory::QueryOwnInterface(iid);
}

HRESULT OvnSceneFactory::GetScene(OvnScene*& scene) {
  scene = nullptr;
  if (!scene_) {
    try {
      scene_.attach(new OvnScene());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  // One reference stays with the factory and this one goes to the caller, who must release it.
  scene_->AddRef();
  scene = scene_.get();
  return S_OK;
}

HRESULT OvnSceneFactory::GetSceneBuilder(OvnISceneBuilder*& builder) {
  builder = nullptr;
  // Tested before builder_, so the fault also hides a builder that was made earlier, until the
  // hook is cleared.
  if (const HRESULT fault = OvnHooks().getBuilderFault; fault != S_OK) return fault;
  if (!builder_) {
    try {
      builder_.attach(new OvnSceneBuilder());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  builder_->AddRef();
  builder = builder_.get();
  return S_OK;
}

// ---- view-model factory

OvnViewModelFactory::OvnViewModelFactory() = default;

OvnViewModelFactory::~OvnViewModelFactory() = default;

void* OvnViewModelFactory::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OvnIViewModelFactory) return static_cast<OvnIViewModelFactory*>(this);
  return OvnIViewModelFactory::QueryOwnInterface(iid);
}

HRESULT OvnViewModelFactory::CreateSelectionObjectsFromPathElement(QORPathElement* path,
                                                                   const OvnViewTreeKey& key,
                                                                   QORListPtrOvnSelectionObject& list) {
  const OvnTestHooksState& hooks = OvnHooks();
  if (hooks.conversionFault != S_OK) return hooks.conversionFault;
  if (hooks.conversionCount < 2)
    return OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path, key, list);

  // Decoys first, the path's own object last; nothing reaches the caller's
  // list unless all were made.
  QORListPtrOvnSelectionObject made;
  for (int i = 1; i < hooks.conversionCount; ++i) {
    OvnSelectionObject* decoy = nullptr;
    RETURN_IF_FAILED(OvnSelectionObject::GetDefaultValue(decoy));
    RETURN_IF_FAILED(made.Append(std::unique_ptr<OvnSelectionObject>(decoy)));
  }
  // This call applies its own hooks, so it may add more than one object: with both counts at 2 the
  // caller gets a decoy, the path's object and another decoy.
  RETURN_IF_FAILED(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path, key, made));
  while (made.Size() > 0) RETURN_IF_FAILED(list.Append(made.Detach(1)));
  return S_OK;
}
