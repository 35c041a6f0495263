// Conversions between the client's selection objects and the model's
// selection paths, and the occurrence of a path that a move acts on.
//
// Ownership: a path handed out belongs to the caller, who releases it; a
// selection object handed out belongs to the caller, who deletes it. Of the
// selection objects the platform makes for one path only the first is handed
// out; the others are deleted at once. Platform failures come back
// unchanged; nothing is logged or collected.
#pragma once

#include <vector>

#include "OrrinEngCoreModelServerExport.h"
#include "QORBaseUnknown.h"

class OvnSelectionObject;
class OvnViewTreeKey;
class QORListPtrQORPathElement;
class QORPathElement;

class ORRIN_ENG_API OrrinEngSelectionServices {
 public:
  virtual ~OrrinEngSelectionServices();

  // The first selection object the platform makes for path in the tree of
  // key, into out. E_FAIL for a null path; otherwise the platform's code. out
  // is left as it was on failure and when a success gave no object.
  static HRESULT OvnSelectionObjectFromPathElement(const QORPathElement* path, const OvnViewTreeKey& key,
                                                   OvnSelectionObject*& out);
  // Appends the first selection object of each path, in order. E_FAIL for an
  // empty vector. The first code other than S_OK (a failure, or another
  // success such as S_FALSE) ends the walk and is returned; what was appended
  // stays. A path that gives no object is not represented.
  static HRESULT OvnSelectionObjectsFromPathElements(const std::vector<QORPathElement*>& paths,
                                                     const OvnViewTreeKey& key,
                                                     std::vector<OvnSelectionObject*>& selections);
  // The path the selection object stands for. E_FAIL for null; otherwise the
  // selection object's code (out null on failure).
  static HRESULT PathElementFromOvnSelectionObject(const OvnSelectionObject* selection, QORPathElement*& out);
  // Appends the path of each selection object, in order, skipping null
  // entries; the codes are or-ed together, and once one conversion failed no
  // later path is appended. S_OK for an empty vector.
  static HRESULT PathElementsFromOvnSelectionObjects(const std::vector<OvnSelectionObject*>& selections,
                                                     QORListPtrQORPathElement& paths);

  // The occurrence of path that a move in context acts on: the leaf
  // occurrence (the nearest occurrence above a leaf that is none) when it is
  // repositionable, else the nearest repositionable occurrence above it, or,
  // when the walk up meets the context's leaf first, the element just below
  // that leaf. S_OK and movable set; E_FAIL (movable unchanged) for a null
  // path or context, a path without occurrence, an empty context, or a walk
  // that reaches the root.
  static HRESULT GetMovableOccurrence(const QORPathElement* path, const QORPathElement* context,
                                      QORBaseUnknown_var& movable);
  // Whether the object's repositionable value is 1. False for null and for
  // an object without the value.
  static bool isRepositionable(const QORBaseUnknown_var& object);

 private:
  OrrinEngSelectionServices();
};
