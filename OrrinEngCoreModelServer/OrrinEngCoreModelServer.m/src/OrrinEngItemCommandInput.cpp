/*
 * Turns the selection objects in a command's parameters into path elements. The two readers treat
 * an object without a path differently: the single form succeeds with a null path, while the set
 * form fails but keeps the paths it found.
 */
#include "OrrinEngItemCommandInput.h"

#include <memory>

#include "OrrinEngSelectionServices.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"

HRESULT OrrinEngItemCommandInput::ReadSelectionPath(const Ovn::Parameters& in, const char* name,
                                                    QORPathElement_var& path) {
  // Cleared first, so that a failed read does not leave an earlier path behind.
  path = nullptr;
  OvnSelectionObject* read = nullptr;
  const HRESULT hr = OrrinTypedObjectServices::ReadObject(in, name, OvnSelectionObject::_Type, read);
  const std::unique_ptr<OvnSelectionObject> selection(read);
  // A read that reports success without an object still fails, so S_OK means that an object was
  // there.
  if (!selection) return FAILED(hr) ? hr : E_FAIL;
  QORPathElement_var found;
  // A failed conversion is not passed on; callers that need a path have to test it for null.
  if (SUCCEEDED(OrrinEngSelectionServices::PathElementFromOvnSelectionObject(selection.get(), *found.put())))
    path = std::move(found);
  return S_OK;
}

HRESULT OrrinEngItemCommandInput::ReadSelectionPaths(const Ovn::Parameters& in, const char* name,
                                                     std::vector<QORPathElement_var>& paths) {
  std::vector<OvnSelectionObject*> read;
  HRESULT hr = OrrinTypedObjectServices::ReadObjectArray(in, name, OvnSelectionObject::_Type, read);
  std::vector<std::unique_ptr<OvnSelectionObject>> selections;
  for (OvnSelectionObject* s : read) selections.emplace_back(s);
  for (const std::unique_ptr<OvnSelectionObject>& selection : selections) {
    QORPathElement_var path;
    if (FAILED(OrrinEngSelectionServices::PathElementFromOvnSelectionObject(selection.get(), *path.put())) ||
        !path) {
      // With three objects and a bad second one, two paths are added, so indexes in paths need not
      // match those of the input.
      hr = E_FAIL;
      continue;
    }
    paths.push_back(std::move(path));
  }
  return hr;
}

// The pointers are borrowed and stay valid only while paths holds its references.
std::vector<QORPathElement*> OrrinEngItemCommandInput::Raw(const std::vector<QORPathElement_var>& paths) {
  std::vector<QORPathElement*> raw;
  raw.reserve(paths.size());
  for (const QORPathElement_var& path : paths) raw.push_back(path.get());
  return raw;
}
