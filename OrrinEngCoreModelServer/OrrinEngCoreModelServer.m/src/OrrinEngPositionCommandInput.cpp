#include "OrrinEngPositionCommandInput.h"

#include <memory>

#include "OrrinEngSelectionServices.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"

namespace {

// Reads the selection object name and takes its path. present tells whether
// an object was read; the object is deleted at once.
HRESULT ReadPath(const Ovn::Parameters& in, const char* name, QORPathElement_var& path, bool& present) {
  OvnSelectionObject* read = nullptr;
  const HRESULT hr = OrrinTypedObjectServices::ReadObject(in, name, OvnSelectionObject::_Type, read);
  const std::unique_ptr<OvnSelectionObject> selection(read);
  present = selection != nullptr;
  if (!selection) return E_FAIL;
  if (FAILED(OrrinEngSelectionServices::PathElementFromOvnSelectionObject(selection.get(), *path.put())) ||
      !path)
    return E_FAIL;
  return hr;
}

}  // namespace

HRESULT OrrinEngPositionCommandInput::ReadSelectionAndContext(const Ovn::Parameters& in,
                                                              QORPathElement_var& selection,
                                                              QORPathElement_var& context) {
  bool selectionRead = false;
  bool contextRead = false;
  const HRESULT hr = ReadPath(in, "selection", selection, selectionRead);
  const HRESULT contextHr = ReadPath(in, "context", context, contextRead);
  if (FAILED(hr)) return E_FAIL;
  // A context that is not there leaves the position absolute.
  if (!contextRead) return hr;
  return FAILED(contextHr) ? E_FAIL : hr | contextHr;
}
