#include "OrrinSessionGetRefreshStatus.h"

#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OrrinSessionRefreshServices.h"
#include "OrrinSessionSelectionInput.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnViewTreeKey.h"
#include "QORListPtrOvnSelectionObject.h"

namespace {

// A later step's success does not hide an earlier failure.
void Keep(HRESULT& r, HRESULT step) {
  if (SUCCEEDED(r)) r = step;
}

}  // namespace

OrrinSessionGetRefreshStatus::OrrinSessionGetRefreshStatus(Ovn::Node& node)
    : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionGetRefreshStatus::ProcessInput(const Ovn::Parameters& in) {
  int withoutPath = 0;
  // Selections that cannot be read designate nothing to report on.
  OrrinReadSelectionPaths(in, "selections", paths_, withoutPath);
  const HRESULT hr = in.ReadBool("bExpandAll", bExpandAll_);
  if (SUCCEEDED(hr)) return hr;
  bExpandAll_ = false;
  return S_OK;
}

HRESULT OrrinSessionGetRefreshStatus::DoExecute() {
  serviceErrors_ = std::make_unique<OrrinSessionErrorMgr>();
  _status = OrrinSessionRefreshServices::GetRefreshStatus(paths_, bExpandAll_, serviceErrors_.get(),
                                                          refreshStatus_, objectsToRefresh_, physicalIds_);
  // An answer refused for its size says so.
  if (serviceErrors_->HasErrors()) _errorMgr = std::move(serviceErrors_);
  return _status;
}

HRESULT OrrinSessionGetRefreshStatus::ProcessOutput(Ovn::Parameters& out) {
  paths_.clear();
  // Written aside and handed out whole: a step that fails leaves no result
  // that a client could take for the answer of a failed command.
  Ovn::Parameters staged(out);
  JSON::JOStream result;
  result.Add("status_get_refresh_status", _status == S_OK);
  HRESULT r = Serialize(result.Stringify(), staged);
  if (!refreshStatus_.empty()) Keep(r, staged.WriteStringArray("refreshStatus", refreshStatus_));
  if (!objectsToRefresh_.empty()) Keep(r, WriteObjectsToRefresh(staged));
  if (!physicalIds_.empty()) Keep(r, staged.WriteStringArray("physicalIDExistinDBNotInSession", physicalIds_));
  if (SUCCEEDED(r)) out = std::move(staged);
  return r;
}

HRESULT OrrinSessionGetRefreshStatus::WriteObjectsToRefresh(Ovn::Parameters& out) {
  OrrinISessionServerManager_var manager;
  const HRESULT lookup = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (FAILED(lookup)) return lookup;
  HRESULT r = S_OK;
  OvnSharableVar<OvnViewModelSharableObject> scene;
  // Without the client's scene there is no view tree to designate the
  // occurrences in.
  if (SUCCEEDED(manager->GetScene(*scene.put())) && scene && lookup == S_OK) {
    const auto* key = dynamic_cast<const OvnViewTreeKey*>(scene.get());
    QORListPtrOvnSelectionObject kept;
    HRESULT converted = key ? S_OK : E_UNEXPECTED;
    for (const QORPathElement_var& path : objectsToRefresh_) {
      if (converted != S_OK) break;
      QORListPtrOvnSelectionObject made;
      converted = OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path.get(), *key, made);
      if (converted == S_OK && made.Size() > 0) {
        r = kept.Append(made.Detach(1));
        if (FAILED(r)) converted = r;
      } else if (converted == S_OK) {
        converted = E_FAIL;
      }
    }
    if (converted == S_OK) {
      std::vector<OvnSelectionObject*> objects;
      for (int i = 1; i <= kept.Size(); ++i) objects.push_back(kept[i]);
      r = OrrinTypedObjectServices::WriteObjectArray(out, "objectsToRefresh", OvnSelectionObject::_Type,
                                                     objects);
    } else {
      // A shorter array would pair the statuses with the wrong objects.
      r = FAILED(converted) ? converted : E_FAIL;
    }
  }
  objectsToRefresh_.clear();
  return r;
}
