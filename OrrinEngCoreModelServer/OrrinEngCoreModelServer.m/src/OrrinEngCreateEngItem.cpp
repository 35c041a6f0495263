/*
 * Command that makes one item, under an owner when the client names one and as a root otherwise.
 * Input reads names, options and owner; execution stores the new path and physical id; output
 * writes the path as a selection object, followed by a JSON status. The path, not the status,
 * decides whether a selection object is written.
 */
#include "OrrinEngCreateEngItem.h"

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

OrrinEngCreateEngItem::OrrinEngCreateEngItem(Ovn::Node& node, int version)
    : OrrinBasicOperation(kName, node), version_(version) {}

OrrinEngCreateEngItem::~OrrinEngCreateEngItem() = default;

HRESULT OrrinEngCreateEngItem::ProcessInput(const Ovn::Parameters& in) {
  in.ReadString("names", names_);
  HRESULT hr = S_OK;
  if (in.Exists("owner")) {
    // An owner that designates nothing must not make a root.
    OrrinEngItemCommandInput::ReadSelectionPath(in, "owner", ownerPath_);
    // The path itself is tested because ReadSelectionPath returns S_OK for an object that was read
    // but gives no path.
    if (!ownerPath_) hr = E_FAIL;
  }
  // Version 3 is the first to read designRange; versions 1 and 2 pass on the member's initial
  // value.
  if (version_ > 2) in.ReadInt32("designRange", designRange_);
  in.ReadString("options", options_);
  return hr;
}

HRESULT OrrinEngCreateEngItem::DoExecute() {
  if (version_ > 1) _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  QORPathElement* itemPath = nullptr;
  _status = OrrinEngEngItemServices::CreateEngItem(names_, options_, ownerPath_.get(), itemPath, physicalId_,
                                                   _errorMgr.get(), designRange_);
  // Takes over the reference the service handed out, whatever the status says.
  itemPath_.attach(itemPath);
  return ReportOccurrenceLimit(_status);
}

HRESULT OrrinEngCreateEngItem::ProcessOutput(Ovn::Parameters& out) {
  HRESULT hr = S_OK;
  if (itemPath_) {
    OrrinISessionServerManager_var manager;
    hr = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
    if (SUCCEEDED(hr)) {
      OvnSharableVar<OvnViewModelSharableObject> scene;
      manager->GetScene(*scene.put());
      const auto* key = dynamic_cast<const OvnViewTreeKey*>(scene.get());
      if (key) {
        OvnSelectionObject* made = nullptr;
        hr = OrrinEngSelectionServices::OvnSelectionObjectFromPathElement(itemPath_.get(), *key, made);
        // Owned before the result is looked at, so an object is deleted on each way out. A
        // conversion that succeeds without giving an object is turned into E_FAIL below.
        const std::unique_ptr<OvnSelectionObject> selection(made);
        if (selection)
          hr = OrrinTypedObjectServices::WriteObject(out, "engItem", OvnSelectionObject::_Type, *selection);
        else if (SUCCEEDED(hr))
          hr = E_FAIL;
      } else {
        _bSkipVMUpdate = true;
      }
    }
  } else {
    _bSkipVMUpdate = true;
  }
  itemPath_.reset();
  ownerPath_.reset();
  if (FAILED(hr)) return hr;
  JSON::JOStream result;
  result.Add("status_create_eng_item", _status == S_OK);
  // The id goes out only with an exact S_OK, the same test that makes the status true.
  if (_status == S_OK) result.Add("physical_id", physicalId_);
  return Serialize(result.Stringify(), out);
}
