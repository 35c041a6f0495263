#include "OrrinEngSelectionServices.h"

#include <cstdint>
#include <new>

#include "OvnSelectionObject.h"
#include "OvnViewTreeKey.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMRepositionableValue.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QORListPtrQORPathElement.h"

OrrinEngSelectionServices::OrrinEngSelectionServices() = default;

OrrinEngSelectionServices::~OrrinEngSelectionServices() = default;

HRESULT OrrinEngSelectionServices::OvnSelectionObjectFromPathElement(const QORPathElement* path,
                                                                     const OvnViewTreeKey& key,
                                                                     OvnSelectionObject*& out) {
  if (!path) return E_FAIL;
  // The platform's conversion does not change the path; it is declared without const.
  QORListPtrOvnSelectionObject made;
  const HRESULT hr = OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(
      const_cast<QORPathElement*>(path), key, made);
  if (SUCCEEDED(hr) && made.Size() > 0) out = made.Detach(1).release();
  return hr;  // the further objects go with the list
}

HRESULT OrrinEngSelectionServices::OvnSelectionObjectsFromPathElements(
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
      if (hr != S_OK) return hr;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT OrrinEngSelectionServices::PathElementFromOvnSelectionObject(const OvnSelectionObject* selection,
                                                                     QORPathElement*& out) {
  if (!selection) return E_FAIL;
  return selection->GetPathElement(out);
}

HRESULT OrrinEngSelectionServices::PathElementsFromOvnSelectionObjects(
    const std::vector<OvnSelectionObject*>& selections, QORListPtrQORPathElement& paths) {
  HRESULT result = S_OK;
  for (const OvnSelectionObject* selection : selections) {
    if (!selection) continue;
    QORPathElement_var path;
    result |= selection->GetPathElement(*path.put());
    if (SUCCEEDED(result) && path) {
      const HRESULT appended = paths.Append(path.get());
      if (FAILED(appended)) return appended;
    }
  }
  return result;
}

bool OrrinEngSelectionServices::isRepositionable(const QORBaseUnknown_var& object) {
  if (!object) return false;
  const QORIPLMRepositionableValue_var value(object.get());
  if (!value) return false;
  uint8_t state = 0;
  value->GetRepositionableValue(state);
  return state == 1;
}

HRESULT OrrinEngSelectionServices::GetMovableOccurrence(const QORPathElement* path,
                                                        const QORPathElement* context,
                                                        QORBaseUnknown_var& movable) {
  if (!path || !context) return E_FAIL;
  const QORPathElement_var copy = path->Clone();
  if (!copy) return E_FAIL;
  copy->InitToLeafElement();
  const QORBaseUnknown_var leaf = copy->NextFatherElement();
  if (!leaf) return E_FAIL;

  const QORIPLMNavOccurrence_var occurrence(leaf.get());
  if (!occurrence) {
    // A representation or a feature: it moves with the occurrence it hangs under.
    const QORPathElement_var sub = copy->GetSubPath("QORIPLMNavOccurrence");
    return GetMovableOccurrence(sub.get(), context, movable);
  }
  if (isRepositionable(leaf)) {
    movable = leaf;
    return S_OK;
  }

  const QORPathElement_var contextCopy = context->Clone();
  if (!contextCopy) return E_FAIL;
  contextCopy->InitToLeafElement();
  const QORBaseUnknown_var contextLeaf = contextCopy->NextFatherElement();
  if (!contextLeaf) return E_FAIL;

  for (QORBaseUnknown_var element = copy->NextFatherElement(); element; element = copy->NextFatherElement()) {
    if (element.get() == contextLeaf.get()) {
      // The context itself does not move: what sits right below it in the path does.
      movable = copy->NextChildElement();
      return S_OK;
    }
    if (isRepositionable(element)) {
      movable = element;
      return S_OK;
    }
  }
  return E_FAIL;
}
