/*
 * Opens, saves and closes the session's PLM objects and answers questions about what is open. The
 * state lives in the session manager's main and secondary root bags, so each method fetches the
 * manager or resolution space anew and keeps nothing itself. An open turns the physical id into an
 * identifier, checks it against the main roots, reads the options, sets any open model aside, then
 * loads and filters the new root. Client view models must be deleted before a close or a replacing
 * open. S_FALSE from an open or save means that it did not go through and that the details are
 * elsewhere: in the error collector or the already-open flag.
 */
#include "OrrinEngOpenSaveServices.h"

#include "JSONStreams.h"
#include "OrrinISessionOpenFilter.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinSessionHelper.h"
#include "OrrinSessionRootOccurrences.h"
#include "OvnViewModelSharableObject.h"
#include "QORContractProgException.h"
#include "QORPLMAccess.h"
#include "QORPLMSessionSetAside.h"
#include "QORSession.h"

namespace {

// Whether the manager keeps the client's scene or view model.
bool HoldsViewModels(OrrinISessionServerManager* manager) {
  // Both getters share one signature, so a single loop asks for the scene and then the view model.
  // The object is wanted only as proof that it exists, and the reference obtained is given back at
  // once.
  for (auto get : {&OrrinISessionServerManager::GetScene, &OrrinISessionServerManager::GetViewModel}) {
    OvnViewModelSharableObject* object = nullptr;
    if (SUCCEEDED((manager->*get)(object)) && object) {
      object->Release();
      return true;
    }
  }
  return false;
}

// Roots that do not answer the component interface are skipped without an error. The list is not
// cleared, which lets GetRoots gather two bags into one list.
void AppendComponents(const QOROmbLifeCycleRootsBag& bag, QORListPtrQORIPLMComponent& list) {
  for (const QORBaseUnknown_var& root : bag.List())
    if (const QORIPLMComponent_var component{root.get()}) list.Append(component.get());
}

}  // namespace

// Looks only among the components already loaded in the resolution space and never queries the
// store. The result of the lookup is passed on unchanged, and FindPLMIdentifier takes only S_OK as
// a hit.
HRESULT OrrinEngOpenSaveServices::SearchComponentInSession(const QORUnicodeString& physicalId,
                                                           const GUID& interfaceId, void** out) {
  if (physicalId.IsEmpty() || !out) return E_FAIL;
  *out = nullptr;
  QORPLMPhysicalId id;
  RETURN_IF_FAILED(QORPLMIdentificationServices::PLMIdFromText(physicalId, id));
  QORIPLMSpace_var space;
  RETURN_IF_FAILED(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()));
  return space->GetLoadedComponent(id, interfaceId, out);
}

// A loaded component supplies its own identifier; the store is queried by physical id only when
// the session lookup gives something other than S_OK. If a loaded component cannot give its
// identifier, that failure is returned without a query. On success the caller owns the reference.
HRESULT OrrinEngOpenSaveServices::FindPLMIdentifier(const QORUnicodeString& physicalId,
                                                    QORIAdpPLMIdentificator*& identifier) {
  identifier = nullptr;
  if (physicalId.IsEmpty()) return E_FAIL;
  QORIPLMComponent_var component;
  HRESULT hr = SearchComponentInSession(physicalId, IID_QORIPLMComponent, component.put_void());
  if (hr == S_OK) {
    hr = component->GetAdpID(identifier);
  } else {
    QORPLMPhysicalId id;
    hr = QORPLMIdentificationServices::PLMIdFromText(physicalId, id);
    if (SUCCEEDED(hr))
      hr = QORPLMIdentificationServices::QueryByPhysicalId(
          id, QORPLMIdentificationServices::kQueryByPhysicalId, identifier);
  }
  // S_FALSE becomes a failure here, before the cleanup below, so that callers testing with FAILED
  // treat it as not found. The cleanup then ensures that a failed call leaves a null identifier.
  if (hr == S_FALSE) hr = E_FAIL;
  if (FAILED(hr) && identifier) {
    identifier->Release();
    identifier = nullptr;
  }
  return hr;
}

HRESULT OrrinEngOpenSaveServices::GetPhysicalId(QORIAdpPLMIdentificator* identifier,
                                                QORUnicodeString& physicalId) {
  QORPLMPhysicalId id;
  if (!identifier || FAILED(identifier->GetPLMId(id)) || id.IsNull()) return E_FAIL;
  physicalId = QORUnicodeString(id.ToString());
  return S_OK;
}

// Clears the text first because the overload it ends in leaves its output untouched on failure; a
// caller that reuses a string therefore never keeps the previous id.
HRESULT OrrinEngOpenSaveServices::GetPhysicalId(QORIPLMComponent* component, QORUnicodeString& physicalId) {
  physicalId = QORUnicodeString();
  if (!component) return E_FAIL;
  QORIAdpPLMIdentificator_var identifier;
  RETURN_IF_FAILED(component->GetAdpID(*identifier.put()));
  return GetPhysicalId(identifier.get(), physicalId);
}

// Appends the main roots first, then the secondary ones on request. The caller's list is not
// emptied, so it should arrive empty unless accumulation is wanted.
HRESULT OrrinEngOpenSaveServices::GetRoots(QORListPtrQORIPLMComponent& list, bool withSecondary) {
  OrrinISessionServerManager_var manager;
  const HRESULT hr = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (FAILED(hr)) return hr;
  AppendComponents(*manager->GetRootsBag(), list);
  if (withSecondary) AppendComponents(*manager->GetSecondaryRootsBag(), list);
  return hr;
}

// The list counts from 1. A root whose id cannot be read is left out while the result still comes
// from GetRoots alone: three roots with one unreadable give two ids and a success code.
HRESULT OrrinEngOpenSaveServices::GetRootPhysicalIds(std::vector<QORUnicodeString>& physicalIds) {
  QORListPtrQORIPLMComponent list;
  const HRESULT hr = GetRoots(list, false);
  for (int i = 1; i <= list.Size(); ++i) {
    QORUnicodeString id;
    if (SUCCEEDED(GetPhysicalId(list[i], id)) && !id.IsEmpty()) physicalIds.push_back(id);
  }
  return hr;
}

HRESULT OrrinEngOpenSaveServices::IsAlreadyOpen(const QORUnicodeString& physicalId, bool& alreadyOpen) {
  alreadyOpen = false;
  QORIAdpPLMIdentificator_var identifier;
  const HRESULT hr = FindPLMIdentifier(physicalId, *identifier.put());
  if (FAILED(hr) || !identifier) return hr;
  return IsAlreadyOpen(identifier.get(), alreadyOpen);
}

// Compares identifiers rather than object pointers, and looks in the main bag only: an object held
// just as a secondary root does not count as open. The loop ends at the first match or the first
// failure, and an empty bag gives false with the manager lookup's code.
HRESULT OrrinEngOpenSaveServices::IsAlreadyOpen(QORIAdpPLMIdentificator* identifier, bool& alreadyOpen) {
  alreadyOpen = false;
  OrrinISessionServerManager_var manager;
  HRESULT hr = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (FAILED(hr)) return hr;
  for (const QORBaseUnknown_var& root : manager->GetRootsBag()->List()) {
    const QORIPLMComponent_var component{root.get()};
    if (!component) continue;
    QORIAdpPLMIdentificator_var rootIdentifier;
    hr = component->GetAdpID(*rootIdentifier.put());
    if (FAILED(hr)) return hr;
    hr = rootIdentifier->IsSame(identifier, alreadyOpen);
    if (FAILED(hr) || alreadyOpen) return hr;
  }
  return hr;
}

// The flag is written only by the last call, so its value means something only when the result is
// a success.
HRESULT OrrinEngOpenSaveServices::IsSessionModified(bool& modified) {
  QORIPLMSpace_var space;
  if (FAILED(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()))) return E_FAIL;
  const QORIPLMSpacePersistencyIntent_var intent{space.get()};
  if (!intent) return E_FAIL;
  return intent->HasPersistencyIntent(modified);
}

HRESULT OrrinEngOpenSaveServices::OpenPLMObject(const QORUnicodeString& physicalId,
                                                const QORUnicodeString& openOptions, QORBaseUnknown** root,
                                                QORUnicodeString& foundPhysicalId, bool& alreadyOpen,
                                                OrrinSessionErrorMgr* errors) {
  OrrinISessionServerManager_var manager;
  RETURN_IF_FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()));
  return OpenPLMObjectWithBag(physicalId, openOptions, *manager->GetRootsBag(), root, foundPhysicalId,
                              alreadyOpen, errors, true);
}

// With closeOthers the new object replaces the open model; without it, the object is loaded beside
// what is there. S_FALSE has two meanings, told apart by alreadyOpen: true means that nothing was
// loaded because the object is a main root already, false means that the open was refused and the
// collector holds errors. foundPhysicalId is filled only on acceptance.
HRESULT OrrinEngOpenSaveServices::OpenPLMObjectWithBag(const QORUnicodeString& physicalId,
                                                       const QORUnicodeString& openOptions,
                                                       QOROmbLifeCycleRootsBag& bag, QORBaseUnknown** root,
                                                       QORUnicodeString& foundPhysicalId, bool& alreadyOpen,
                                                       OrrinSessionErrorMgr* errors, bool closeOthers) {
  if (!root) return E_POINTER;
  *root = nullptr;
  alreadyOpen = false;

  QORIAdpPLMIdentificator_var identifier;
  HRESULT hr = FindPLMIdentifier(physicalId, *identifier.put());
  if (FAILED(hr) || !identifier) return FAILED(hr) ? hr : E_FAIL;

  // Open already: the session's main roots, whatever bag the caller fills.
  bool found = false;
  RETURN_IF_FAILED(IsAlreadyOpen(identifier.get(), found));
  alreadyOpen = found;
  if (found) return S_FALSE;

  // Everything that can refuse the open without touching the store is
  // checked before the session's objects are closed.
  bool editMode = false;
  if (!openOptions.IsEmpty()) RETURN_IF_FAILED(ReadOpenOptions(openOptions, editMode));
  if (!closeOthers) return OpenAndFilter(identifier.get(), editMode, bag, root, foundPhysicalId, errors);

  // ClosePLMObjects repeats the view model test and raises the contract failure, so the check
  // below hands over to it instead of raising its own. This must come before the set-aside, while
  // the scene's objects are still in place.
  OrrinISessionServerManager_var manager;
  RETURN_IF_FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()));
  // The client's view still shows the model: refused before anything is read.
  if (HoldsViewModels(manager.get())) return ClosePLMObjects();
  // With both bags empty there is nothing to put back if the open is refused, so the set-aside is
  // skipped. The close still matters: it makes the providers forget their root occurrences.
  if (manager->GetRootsBag()->IsEmpty() && manager->GetSecondaryRootsBag()->IsEmpty()) {
    RETURN_IF_FAILED(ClosePLMObjects());
    return OpenAndFilter(identifier.get(), editMode, bag, root, foundPhysicalId, errors);
  }

  // A model is open: it is set aside, whole and as it is, while the new
  // object is read from the store and filtered in the otherwise empty
  // session, so that nothing of the model (its unsaved changes, its load
  // modes) is shared with the new object. Accepted, the model is let go as a
  // close lets it go; refused by the store or the filter, it is put back.
  QOROmbLifeCycleRootsBag* main = manager->GetRootsBag();
  QOROmbLifeCycleRootsBag* secondary = manager->GetSecondaryRootsBag();
  // The root lists are taken before the bags are emptied, since the bags are then no record of
  // what was open and the way back refills them from these lists.
  const std::vector<QORBaseUnknown_var> mainRoots = main->List();
  const std::vector<QORBaseUnknown_var> secondaryRoots = secondary->List();
  QORPLMSessionSetAside model;
  RETURN_IF_FAILED(model.SetAside());
  // Out of the session already: emptying the bags unloads nothing more.
  secondary->EmptyAll();
  main->EmptyAll();
  hr = OpenAndFilter(identifier.get(), editMode, bag, root, foundPhysicalId, errors);
  // Only S_OK is an acceptance. A plain SUCCEEDED test would let S_FALSE through, which
  // OpenAndFilter returns for a refusal with recorded errors, and the previous model would be
  // lost.
  if (hr == S_OK) {
    OrrinSessionForgetRootOccurrences();
    return hr;
  }
  // The target may be the main bag itself, as it is from OpenPLMObject. OpenAndFilter empties it
  // only after a filter refusal, so it is emptied here for the other failures too, before the old
  // roots return. If the restore fails, E_UNEXPECTED replaces the reason for the refusal and the
  // bags stay empty.
  bag.EmptyAll();
  if (FAILED(model.Restore())) return E_UNEXPECTED;
  for (const QORBaseUnknown_var& r : mainRoots) main->Insert(r.get());
  for (const QORBaseUnknown_var& r : secondaryRoots) secondary->Insert(r.get());
  return hr;
}

// Loads one identifier into the given bag and lets the root's own filter decide. Edit mode chooses
// the edit load mode, otherwise the visualization one, and is also passed to the filter. S_OK is
// the only accepting result.
HRESULT OrrinEngOpenSaveServices::OpenAndFilter(QORIAdpPLMIdentificator* identifier, bool editMode,
                                                QOROmbLifeCycleRootsBag& bag, QORBaseUnknown** root,
                                                QORUnicodeString& foundPhysicalId,
                                                OrrinSessionErrorMgr* errors) {
  QORPLMAuthoringCompletionParameters parameters;
  parameters.SetAuthoringMode(true);
  QORPLMProtectedOpener opener(parameters);
  RETURN_IF_FAILED(opener.AddIdentifier(identifier));
  const QORPLMLoadingRules rules(editMode ? QORPLMLoadingRules::kEditLoadMode
                                          : QORPLMLoadingRules::kVisualizationLoadMode);
  QORPLMComponentData data;
  HRESULT hr = opener.CompleteAndOpen(data, bag, rules);
  // When the store's errors can be copied to the collector, the failure code gives way to S_FALSE
  // and the details are read there. Without a collector or a monitor the original code is kept.
  if (FAILED(hr)) {
    QORIAdpErrorMonitor_var monitor;
    if (errors && SUCCEEDED(opener.GetErrorMonitor(*monitor.put())) &&
        SUCCEEDED(SaveErrors(monitor.get(), errors)))
      return S_FALSE;
    return hr;
  }

  if (FAILED(data.GetComponent(identifier, *root)) || !*root) return E_UNEXPECTED;

  const OrrinISessionOpenFilter_var filter{*root};
  if (filter) {
    bool accepted = false;
    // A filter that fails counts as a refusal, just like one that answers false. A root without a
    // filter is refused as well, with an entry of its own in the collector.
    if (SUCCEEDED(filter->Filter(editMode, accepted, errors)) && accepted) {
      if (const QORIPLMComponent_var component{*root}) GetPhysicalId(component.get(), foundPhysicalId);
      return S_OK;
    }
  } else if (errors) {
    errors->AddError(0, QORString(), "RootNotSupported", "Root is not supported", QORUnicodeString());
  }
  // Refused: what the model open beside it shares goes back to the modes it
  // had, and what only the refused root holds leaves the session.
  opener.RestoreSharedLoadModes();
  bag.EmptyAll();
  return errors && errors->HasErrors() ? S_FALSE : E_FAIL;
}

// Text that does not parse or holds nothing is an invalid argument. If bEditMode is absent,
// editMode keeps the caller's value, which is false in OpenPLMObjectWithBag.
HRESULT OrrinEngOpenSaveServices::ReadOpenOptions(const QORUnicodeString& json, bool& editMode) {
  JSON::JIStream options;
  if (!options.Parse(json, true) || options.Empty()) return E_INVALIDARG;
  if (options.Exist("bEditMode")) editMode = options.ReadBoolean("bEditMode");
  return S_OK;
}

// Main and secondary roots go to the saver in one call. With nothing open, the saver is not run
// and the lookup's success code is returned.
HRESULT OrrinEngOpenSaveServices::SavePLMObjects(OrrinSessionErrorMgr* errors) {
  QORListPtrQORIPLMComponent list;
  HRESULT hr = GetRoots(list, true);
  if (FAILED(hr) || list.Size() == 0) return hr;
  QORPLMProtectedSaver saver;
  hr = saver.Save(list);
  // Success codes other than S_OK are examined too. The result becomes S_FALSE only if the errors
  // reached the collector; with a null collector SaveErrors fails and the saver's own code stands.
  if (hr != S_OK) {
    QORIAdpErrorMonitor_var monitor;
    if (SUCCEEDED(saver.GetErrorMonitor(*monitor.put())) && SUCCEEDED(SaveErrors(monitor.get(), errors)))
      hr = S_FALSE;
  }
  return hr;
}

// Each monitor item becomes one collector entry, with its display id and physical id packed as
// JSON in the additional data. S_OK means that the list was walked, even if it held no error.
HRESULT OrrinEngOpenSaveServices::SaveErrors(QORIAdpErrorMonitor* monitor, OrrinSessionErrorMgr* errors) {
  if (!monitor || !errors) return E_FAIL;
  QORAdpErrorIterator items;
  if (FAILED(monitor->GetErrorIterator(QORAdpAllErrors, items))) return E_FAIL;
  QORAdpErrorItem item;
  while (items.Next(item) == S_OK) {
    if (!item.error) continue;
    JSON::JOStream object;
    object.Add("displayId", item.displayId);
    object.Add("pid", QORUnicodeString(item.plmId.ToString()));
    errors->AddError(item.error.get(), object.Stringify());
  }
  return S_OK;
}

HRESULT OrrinEngOpenSaveServices::ClosePLMObjects() {
  OrrinISessionServerManager_var manager;
  const HRESULT hr = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (FAILED(hr)) return hr;
  QOROmbLifeCycleRootsBag* main = manager->GetRootsBag();
  QOROmbLifeCycleRootsBag* secondary = manager->GetSecondaryRootsBag();
  if (!QORSession::GetPtrSession()) return E_FAIL;
  // The client's view still shows the model: closing it would pull the
  // objects from under the scene.
  if (HoldsViewModels(manager.get()))
    RaiseContractFailure("ViewModelsMustBeDeletedFirst", "OrrinEngOpenSaveServices", 480);
  if (!main->IsEmpty()) {
    if (!secondary->IsEmpty()) secondary->EmptyAll();
    main->EmptyAll();
  }
  // The providers' root occurrence would keep the closed model's whole tree.
  OrrinSessionForgetRootOccurrences();
  return hr;
}
