#include "OrrinSession3DSyncServices.h"

#include <memory>

#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OrrinSessionRootOccurrences.h"
#include "OvnISceneFactory.h"
#include "OvnIViewModelFactory.h"
#include "OvnRunTimeStack.h"
#include "OvnSelectionObject.h"
#include "OvnViewTreeKey.h"
#include "PLMOccurrenceRT.h"
#include "QORIPLMNavOccurrence.h"
#include "QORLibrary.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORSession.h"

namespace {

// Set once the view model's run-time stack is active; tried again until then.
bool viewModelStackActive = false;

// The model provider of the main bag's single root; null for no root,
// several roots or a root without it.
OrrinISessionModelProvider_var SingleRootProvider(OrrinISessionServerManager* manager) {
  const std::vector<QORBaseUnknown_var> roots = manager->GetRootsBag()->List();
  if (roots.size() != 1) return nullptr;
  return OrrinISessionModelProvider_var(roots.front().get());
}

// Broken occurrences (their instance or reference gone) must not answer
// queries once the client's view exists. The occurrence library is optional.
void DisableBrokenQueryInterface() {
  void* library = nullptr;
  if (FAILED(QORLibrary::Load(PLMOccurrenceRTLibrary, library))) return;
  if (void* f = QORLibrary::GetFunction(library, "PLMOccurrenceDisableBrokenQueryInterface"))
    reinterpret_cast<void (*)()>(f)();
}

// The selection object of the provider's root in the kept scene.
HRESULT BuildRootSelection(OrrinISessionServerManager* manager,
                           const OrrinISessionModelProvider_var& provider,
                           OvnSelectionObject*& rootSelection) {
  OvnSharableVar<OvnViewModelSharableObject> scene;
  HRESULT r = manager->GetScene(*scene.put());
  if (FAILED(r) || !scene) return r;
  QORPathElement_var path;
  r = provider->GetRootContextPath(*path.put());
  if (FAILED(r) || !path) return r;
  // The scene is the key of its own view tree.
  const auto* key = dynamic_cast<const OvnViewTreeKey*>(scene.get());
  if (!key) return E_UNEXPECTED;
  const OvnIViewModelFactory_var factory(QORSession::GetPtrSession());
  if (!factory) return r;
  QORListPtrOvnSelectionObject list;
  r = factory->CreateSelectionObjectsFromPathElement(path.get(), *key, list);
  // The last object stands for the root; the others are deleted with the list.
  if (SUCCEEDED(r) && list.Size() > 0) rootSelection = list.Detach(list.Size()).release();
  return r;
}

}  // namespace

HRESULT OrrinSession3DSyncServices::CreateViewModels(bool withSpecTree, OvnSelectionObject*& rootSelection) {
  rootSelection = nullptr;
  OrrinISessionServerManager_var manager;
  HRESULT r = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (FAILED(r)) return r;
  if (const OrrinISessionModelProvider_var provider = SingleRootProvider(manager.get())) {
    if (!viewModelStackActive) viewModelStackActive = OvnRunTimeStack::Activate("ovnRTS") == S_OK;
    r = CreateScene(manager.get(), provider, withSpecTree);
    if (SUCCEEDED(r)) r = BuildRootSelection(manager.get(), provider, rootSelection);
  }
  DisableBrokenQueryInterface();
  return r;
}

HRESULT OrrinSession3DSyncServices::CreateScene(OrrinISessionServerManager* manager,
                                                const OrrinISessionModelProvider_var& provider,
                                                bool withSpecTree) {
  HRESULT r = E_FAIL;
  const OvnISceneFactory_var factory(QORSession::GetPtrSession());
  if (!factory || !manager) return r;
  OvnISceneBuilder_var builder;
  if (FAILED(factory->GetSceneBuilder(*builder.put())) || !builder) return E_FAIL;
  if (!provider) return E_FAIL;
  QORIPLMNavOccurrence_var rootOccurrence;
  r = provider->GetRootOccurrence(*rootOccurrence.put());
  if (FAILED(r) || !rootOccurrence) return r;
  OvnSceneAndViewModel built;
  r = builder->CreateSceneAndViewModel(rootOccurrence.get(), built, withSpecTree, true);
  if (SUCCEEDED(r)) {
    if (FAILED(manager->SetScene(built.scene.get()))) {
      // A scene is shown already and stays. The new build would otherwise
      // live on in the builder, and the next deletion would take it instead
      // of the scene shown.
      builder->DeleteSceneAndViewModel();
    } else if (withSpecTree) {
      manager->SetViewModel(built.viewModel.get());
    }
  }
  return r;
}

HRESULT OrrinSession3DSyncServices::DeleteScene(OrrinISessionServerManager* manager) {
  HRESULT r = E_FAIL;
  const OvnISceneFactory_var factory(QORSession::GetPtrSession());
  if (!factory || !manager) return r;
  if (const OrrinISessionModelProvider_var provider = SingleRootProvider(manager))
    provider->PrepareRootVisualization();
  OvnISceneBuilder_var builder;
  if (SUCCEEDED(factory->GetSceneBuilder(*builder.put())) && builder) {
    OvnSharableVar<OvnViewModelSharableObject> scene;
    if (SUCCEEDED(manager->GetScene(*scene.put())) && scene) {
      r = builder->DeleteSceneAndViewModel();
      if (SUCCEEDED(r)) manager->ReleaseScene();
    } else {
      r = S_FALSE;
    }
  }
  OvnSharableVar<OvnViewModelSharableObject> viewModel;
  if (SUCCEEDED(manager->GetViewModel(*viewModel.put())) && viewModel) manager->ReleaseViewModel();
  return r;
}

HRESULT OrrinSession3DSyncServices::DeleteViewModels() {
  OrrinISessionServerManager_var manager;
  const HRESULT lookup = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (FAILED(lookup)) return lookup;
  // A scene that could not be deleted is still shown: not a success.
  const HRESULT deleted = DeleteScene(manager.get());
  if (FAILED(deleted)) return deleted;
  // The model stays open, but its occurrence tree was kept for the scene
  // only: the providers let it go, and the next scene builds it again.
  OrrinSessionForgetRootOccurrences();
  return lookup;
}
