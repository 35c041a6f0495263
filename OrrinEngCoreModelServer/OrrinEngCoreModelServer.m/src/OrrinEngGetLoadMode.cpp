/*
 * Answers the load modes of components named either by selection objects or by component ids.
 * Input turns the objects into paths, and reads the ids only when no object was read at all.
 * Execution passes both sets to the stream services, and output writes the modes as JSON.
 */
#include "OrrinEngGetLoadMode.h"

#include <memory>

#include "JSONStreams.h"
#include "OrrinEngSelectionServices.h"
#include "OrrinEngStreamServices.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"

OrrinEngGetLoadMode::OrrinEngGetLoadMode(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

OrrinEngGetLoadMode::~OrrinEngGetLoadMode() = default;

HRESULT OrrinEngGetLoadMode::ProcessInput(const Ovn::Parameters& in) {
  std::vector<OvnSelectionObject*> read;
  // A set that cannot be read has published why; what it gave is still used.
  OrrinTypedObjectServices::ReadObjectArray(in, "selections", OvnSelectionObject::_Type, read);
  std::vector<std::unique_ptr<OvnSelectionObject>> selections;
  selections.reserve(read.size());
  for (OvnSelectionObject* s : read) selections.emplace_back(s);

  // Objects that were read take precedence even when none gives a path: the ids are then ignored
  // and input fails.
  if (!selections.empty()) {
    HRESULT hr = S_OK;
    for (const std::unique_ptr<OvnSelectionObject>& selection : selections) {
      QORPathElement_var path;
      if (FAILED(
              OrrinEngSelectionServices::PathElementFromOvnSelectionObject(selection.get(), *path.put())) ||
          !path) {
        // The failure is remembered while the loop goes on: of three selections with a bad second
        // one, two paths are kept and E_FAIL is returned.
        hr = E_FAIL;
        continue;
      }
      paths_.push_back(std::move(path));
    }
    return hr;
  }
  return in.ReadStringArray("componentIds", componentIds_);
}

HRESULT OrrinEngGetLoadMode::DoExecute() {
  std::vector<QORPathElement*> paths;
  paths.reserve(paths_.size());
  for (const QORPathElement_var& path : paths_) paths.push_back(path.get());
  _status = OrrinEngStreamServices::GetLoadMode(paths, componentIds_, modes_);
  return _status;
}

HRESULT OrrinEngGetLoadMode::ProcessOutput(Ovn::Parameters& out) {
  paths_.clear();
  JSON::JOStream result;
  result.Add("loadMode", modes_);
  return Serialize(result.Stringify(), out);
}
