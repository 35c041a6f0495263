/*
 * Converts between path elements and selection objects, and finds which element of a path has to
 * move when its leaf is picked. The conversions pass straight through to the authoring services.
 * The search climbs from the leaf and takes the first repositionable element, or the one right
 * below the context when the context is reached first.
 */
#include "OrrinEngSelectionServices.h"

#include <cstdint>

#include "OrrinAuthSelectionServices.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMRepositionableValue.h"

OrrinEngSelectionServices::OrrinEngSelectionServices() = default;

OrrinEngSelectionServices::~OrrinEngSelectionServices() = default;

// The conversions are the authoring library's: both libraries answer alike.
HRESULT OrrinEngSelectionServices::OvnSelectionObjectFromPathElement(const QORPathElement* path,
                                                                     const OvnViewTreeKey& key,
                                                                     OvnSelectionObject*& out) {
  return OrrinAuthSelectionServices::OvnSelectionObjectFromPathElement(path, key, out);
}

HRESULT OrrinEngSelectionServices::OvnSelectionObjectsFromPathElements(
    const std::vector<QORPathElement*>& paths, const OvnViewTreeKey& key,
    std::vector<OvnSelectionObject*>& selections) {
  return OrrinAuthSelectionServices::OvnSelectionObjectsFromPathElements(paths, key, selections);
}

HRESULT OrrinEngSelectionServices::PathElementFromOvnSelectionObject(const OvnSelectionObject* selection,
                                                                     QORPathElement*& out) {
  return OrrinAuthSelectionServices::PathElementFromOvnSelectionObject(selection, out);
}

HRESULT OrrinEngSelectionServices::PathElementsFromOvnSelectionObjects(
    const std::vector<OvnSelectionObject*>& selections, QORListPtrQORPathElement& paths) {
  return OrrinAuthSelectionServices::PathElementsFromOvnSelectionObjects(selections, paths);
}

// The state starts at 0, so a read that writes nothing answers false. Only exactly 1 counts as
// repositionable.
bool OrrinEngSelectionServices::isRepositionable(const QORBaseUnknown_var& object) {
  if (!object) return false;
  const QORIPLMRepositionableValue_var value(object.get());
  if (!value) return false;
  uint8_t state = 0;
  value->GetRepositionableValue(state);
  return state == 1;
}

// For a path A, B, C, D with context B and neither C nor D repositionable, the climb tests D, then
// C, meets B and returns C. If the climb reaches neither the context nor a repositionable element,
// the answer is E_FAIL and movable is untouched.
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
    // When there is no such sub-path, the null test at the top of this call answers E_FAIL.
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

  // The leaf was already taken from the cursor, so this loop starts at its father.
  for (QORBaseUnknown_var element = copy->NextFatherElement(); element; element = copy->NextFatherElement()) {
    // Tested before repositionability, so a context met on the climb is not chosen even if it
    // could be moved. Elements are compared by pointer.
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
