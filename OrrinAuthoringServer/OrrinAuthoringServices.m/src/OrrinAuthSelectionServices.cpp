/*
 * Converts between path elements and selection objects, singly or in lists, by calling the
 * platform's own conversions. Towards selection objects, only the first object made for a path is
 * kept and its ownership passes to the caller.
 */
#include "OrrinAuthSelectionServices.h"

#include <new>

#include "OvnSelectionObject.h"
#include "OvnViewTreeKey.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QORListPtrQORPathElement.h"

HRESULT OrrinAuthSelectionServices::OvnSelectionObjectFromPathElement(const QORPathElement* path,
                                                                      const OvnViewTreeKey& key,
                                                                      OvnSelectionObject*& out) {
  if (!path) return E_FAIL;
  // The platform's conversion does not change the path; it is declared without const.
  QORListPtrOvnSelectionObject made;
  const HRESULT hr = OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(
      const_cast<QORPathElement*>(path), key, made);
  // The list counts from 1, and Detach followed by release leaves the caller as owner. On failure
  // or an empty list out is not touched, so the caller should initialise it.
  if (SUCCEEDED(hr) && made.Size() > 0) out = made.Detach(1).release();
  return hr;  // the further objects go with the list
}

HRESULT OrrinAuthSelectionServices::OvnSelectionObjectsFromPathElements(
    const std::vector<QORPathElement*>& paths, const OvnViewTreeKey& key,
    std::vector<OvnSelectionObject*>& selections) {
  if (paths.empty()) return E_FAIL;
  try {
    for (QORPathElement* path : paths) {
      QORListPtrOvnSelectionObject made;
      const HRESULT hr = OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path, key, made);
      if (SUCCEEDED(hr) && made.Size() > 0) {
        selections.push_back(nullptr);  // room first, so the object is never without an owner
        selections.back() = made.Detach(1).release();
      }
      // Stops on any code but S_OK, success codes included. Objects already appended stay in
      // selections and belong to the caller.
      if (hr != S_OK) return hr;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT OrrinAuthSelectionServices::PathElementFromOvnSelectionObject(const OvnSelectionObject* selection,
                                                                      QORPathElement*& out) {
  if (!selection) return E_FAIL;
  return selection->GetPathElement(out);
}

HRESULT OrrinAuthSelectionServices::PathElementsFromOvnSelectionObjects(
    const std::vector<OvnSelectionObject*>& selections, QORListPtrQORPathElement& paths) {
  HRESULT result = S_OK;
  for (const OvnSelectionObject* selection : selections) {
    // Null entries are skipped, so paths can end up shorter than selections and positions need not
    // match.
    if (!selection) continue;
    // A fresh handle each round keeps one selection's path from being appended again for the next.
    QORPathElement_var path;
    result |= selection->GetPathElement(*path.put());
    if (SUCCEEDED(result) && path) {
      const HRESULT appended = paths.Append(path.get());
      if (FAILED(appended)) return appended;
    }
  }
  return result;
}
