/*
 * Command that tells whether a context path is flexible and which paths under question can be
 * repositioned, with one value for each. Input insists on a context; execution collects paths,
 * values and the flag from the flexibility services. Output converts the paths to selection
 * objects with the session's view model as key. It builds the answer in a staged parameter set
 * that replaces the real one only at the end.
 */
#include "OrrinEngGetFlexible.h"

#include <memory>

#include "JSONStreams.h"
#include "OrrinEngFlexibilityServices.h"
#include "OrrinEngItemCommandInput.h"
#include "OrrinEngSelectionServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinSessionHelper.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnViewTreeKey.h"

OrrinEngGetFlexible::OrrinEngGetFlexible(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

OrrinEngGetFlexible::~OrrinEngGetFlexible() = default;

HRESULT OrrinEngGetFlexible::ProcessInput(const Ovn::Parameters& in) {
  // The null test is needed as well: ReadSelectionPath returns S_OK for an object that gives no
  // path.
  if (FAILED(OrrinEngItemCommandInput::ReadSelectionPath(in, "inContext", inContext_)) || !inContext_)
    return E_FAIL;
  return S_OK;
}

HRESULT OrrinEngGetFlexible::DoExecute() {
  // Errors are gathered apart from _errorMgr, which is replaced only when the service recorded
  // some. After that move serviceErrors_ is null.
  serviceErrors_ = std::make_unique<OrrinSessionErrorMgr>();
  std::vector<QORPathElement*> found;
  _status = OrrinEngFlexibilityServices::GetFlexible(inContext_.get(), found, values_, flexible_,
                                                     serviceErrors_.get());
  for (QORPathElement* path : found) {
    // The service hands out references; attach takes each over without adding one, and the move
    // keeps it in the member until output is done.
    QORPathElement_var held;
    held.attach(path);
    repositionables_.push_back(std::move(held));
  }
  // An answer refused for its size says so.
  if (serviceErrors_->HasErrors()) _errorMgr = std::move(serviceErrors_);
  return _status;
}

HRESULT OrrinEngGetFlexible::ProcessOutput(Ovn::Parameters& out) {
  inContext_.reset();
  // Written aside and handed out whole: a step that fails leaves no values
  // that a client could take for the answer of a failed command.
  Ovn::Parameters staged(out);
  HRESULT r = S_OK;
  // Values belong to paths by index, so unequal sets are not written: with two paths and three
  // values neither array goes out, yet the flag is still answered. An empty set is left out in the
  // same way.
  if (repositionables_.size() == values_.size() && !values_.empty()) {
    r = staged.WriteInt32Array("repositionableValues", values_);
    OrrinISessionServerManager_var manager;
    OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
    OvnSharableVar<OvnViewModelSharableObject> viewModel;
    if (manager) manager->GetViewModel(*viewModel.put());
    // Null without a manager, without a view model, or with one of another type. The paths are
    // then not converted, and the values staged above go out without them.
    const auto* key = dynamic_cast<const OvnViewTreeKey*>(viewModel.get());
    if (SUCCEEDED(r) && key) {
      std::vector<std::unique_ptr<OvnSelectionObject>> selections;
      selections.reserve(repositionables_.size());
      for (const QORPathElement_var& path : repositionables_) {
        OvnSelectionObject* made = nullptr;
        const HRESULT converted =
            OrrinEngSelectionServices::OvnSelectionObjectFromPathElement(path.get(), *key, made);
        // The slot was reserved above, so taking ownership does not allocate and cannot lose the
        // object.
        if (made) selections.emplace_back(made);
        // A path outside the view tree is left out; one that could not be
        // converted for want of memory leaves the answer short.
        if (converted == E_OUTOFMEMORY) {
          r = converted;
          break;
        }
      }
      if (SUCCEEDED(r)) {
        // Plain pointers for the writer; selections still owns the objects and outlives the call.
        std::vector<OvnSelectionObject*> raw;
        raw.reserve(selections.size());
        for (const auto& selection : selections) raw.push_back(selection.get());
        r = OrrinTypedObjectServices::WriteObjectArray(staged, "repositionables", OvnSelectionObject::_Type,
                                                       raw);
      }
    }
  }
  repositionables_.clear();
  if (FAILED(r)) return r;
  JSON::JOStream result;
  result.Add("status_get_flexible", flexible_);
  r = Serialize(result.Stringify(), staged);
  // A failed array write or a lack of memory has returned before this point, and a failed
  // Serialize leaves out untouched.
  if (SUCCEEDED(r)) out = std::move(staged);
  return r;
}
