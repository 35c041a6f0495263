/*
 * Command that makes instances under an owner path and names them to the client as selection
 * objects. Input takes the owner and either a selection path or an item version id. Execution
 * hands these to the item services and holds the paths that come back. Output turns the paths into
 * selection objects with the session's scene as key, and adds a JSON status. Each step works on
 * members the one before it filled, so the order is fixed.
 */
#include "OrrinEngCreateEngInstance.h"

#include <memory>

#include "JSONStreams.h"
#include "OrrinEngEngItemServices.h"
#include "OrrinEngItemCommandInput.h"
#include "OrrinEngSelectionServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnViewTreeKey.h"

OrrinEngCreateEngInstance::OrrinEngCreateEngInstance(Ovn::Node& node, int version)
    : OrrinBasicOperation(kName, node), version_(version) {}

OrrinEngCreateEngInstance::~OrrinEngCreateEngInstance() = default;

HRESULT OrrinEngCreateEngInstance::ProcessInput(const Ovn::Parameters& in) {
  HRESULT hr = OrrinEngItemCommandInput::ReadSelectionPath(in, "owner", ownerPath_);
  // The owner is required.
  if (FAILED(hr)) hr = E_FAIL;
  // A selection present without path does not fall back on the id.
  if (!in.Exists("selection") ||
      FAILED(OrrinEngItemCommandInput::ReadSelectionPath(in, "selection", selectionPath_)))
    in.ReadString("engItemVersion", itemVersionId_);
  // The reads of the id and the options are not checked: hr speaks for the owner alone.
  in.ReadString("options", options_);
  return hr;
}

HRESULT OrrinEngCreateEngInstance::DoExecute() {
  // Versions above 1 pass the service a fresh error manager; version 1 passes the member as it
  // stands.
  if (version_ > 1) _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  std::vector<QORPathElement*> made;
  _status = OrrinEngEngItemServices::CreateEngInstance(ownerPath_.get(), options_, itemVersionId_,
                                                       selectionPath_.get(), made, _errorMgr.get());
  // Each path handed out is held before anything else may fail.
  std::vector<QORPathElement_var> held;
  try {
    // The resize can throw while the references are still raw pointers, so the catch releases each
    // one before passing the exception on. Once the slots exist, attach takes the references over:
    // three paths fill held[0] to held[2].
    held.resize(made.size());
  } catch (...) {
    for (QORPathElement* path : made) path->Release();
    throw;
  }
  for (size_t i = 0; i < made.size(); ++i) held[i].attach(made[i]);
  newPaths_ = std::move(held);
  return ReportOccurrenceLimit(_status);
}

HRESULT OrrinEngCreateEngInstance::ProcessOutput(Ovn::Parameters& out) {
  HRESULT hr = S_OK;
  if (newPaths_.empty()) {
    _bSkipVMUpdate = true;
  } else {
    OrrinISessionServerManager_var manager;
    hr = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
    if (SUCCEEDED(hr)) {
      OvnSharableVar<OvnViewModelSharableObject> scene;
      manager->GetScene(*scene.put());
      // The cast gives null both for a missing scene and for one that is no view tree key, so the
      // test below covers both.
      const auto* key = dynamic_cast<const OvnViewTreeKey*>(scene.get());
      if (!key) {
        _bSkipVMUpdate = true;
      } else {
        std::vector<OvnSelectionObject*> made;
        const std::vector<QORPathElement*> paths = OrrinEngItemCommandInput::Raw(newPaths_);
        // Owned before anything else may fail; one owner per path at most.
        std::vector<std::unique_ptr<OvnSelectionObject>> selections;
        // Room for one owner per path is reserved here so that wrapping the raw pointers below
        // need not allocate, which could throw and lose them.
        selections.reserve(paths.size());
        made.reserve(paths.size());
        const HRESULT converted =
            OrrinEngSelectionServices::OvnSelectionObjectsFromPathElements(paths, *key, made);
        for (OvnSelectionObject* selection : made) selections.emplace_back(selection);
        // A conversion that failed would name fewer instances than were made:
        // the command fails, and the instances are taken out again.
        hr = FAILED(converted) ? converted
                               : OrrinTypedObjectServices::WriteObjectArray(out, "engInstances",
                                                                            OvnSelectionObject::_Type, made);
      }
    }
  }
  newPaths_.clear();
  ownerPath_.reset();
  selectionPath_.reset();
  if (FAILED(hr)) return hr;
  JSON::JOStream result;
  // Only an exact S_OK is told as true: S_FALSE gives false here, where SUCCEEDED would give true.
  result.Add("status_create_eng_instance", _status == S_OK);
  return Serialize(result.Stringify(), out);
}
