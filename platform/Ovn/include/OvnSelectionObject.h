// A selection of the view model: the path of a selected object, written as
// the ids of the path's objects from the root ("idPath") and the id of the
// view tree it was made in ("treeKey"). It travels in parameter sets as a
// typed object of type name OvnSelectionObject::_Type, through the
// serialiser and unserialiser that QOROvn registers when it loads: a nested
// set holding the strings "idPath" (the ids joined by '/') and "treeKey".
//
// Owned by whoever received it and deleted through its virtual destructor.
#pragma once

#include <vector>

#include "QORPathElement.h"
#include "QORString.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class OvnViewTreeKey;
class QORListPtrOvnSelectionObject;

class QOR_OVN_API OvnSelectionObject {
 public:
  // Type name of the typed parameter: "OvnSelectionObject".
  static const char* const _Type;
  // Separates the ids in the "idPath" text; an id never holds it.
  static constexpr char kIdSeparator = '/';

  // Finds the path that an id path designates in the view tree of treeKey:
  // S_OK and a new path with a reference for the caller, or a failure code
  // and path null. Registered by the PLM access, which knows the objects.
  using PathResolver = HRESULT (*)(const std::vector<QORUnicodeString>& idPath,
                                   const QORUnicodeString& treeKey, QORPathElement*& path);
  // Registers the resolver of the process (null removes it); returns the one
  // it replaces.
  static PathResolver SetPathResolver(PathResolver resolver);

  OvnSelectionObject(const OvnSelectionObject&) = delete;
  OvnSelectionObject& operator=(const OvnSelectionObject&) = delete;
  virtual ~OvnSelectionObject();

  // The designated path, with a reference for the caller. A selection made
  // from a path gives a new copy of that path each time; one read from a
  // parameter set is resolved through the registered resolver and returns
  // its code. E_FAIL
  // and path null for an empty id path or when no resolver is registered;
  // path is null on every failure.
  virtual HRESULT GetPathElement(QORPathElement*& path) const;

  // The view tree key the selection was made in, with a reference for the
  // caller. E_FAIL and key null when no key of its recorded id is alive.
  virtual HRESULT GetViewTreeKey(OvnViewTreeKey*& key) const;

  // A fresh default selection (empty id path, empty tree key), owned by the
  // caller. E_OUTOFMEMORY and null when memory runs out.
  static HRESULT GetDefaultValue(OvnSelectionObject*& value);

  // Appends to list one new selection object for path in the view tree of
  // key (the list owns it). Every object of the path must give its id
  // through QORIObjectIdentity: E_FAIL otherwise, or for an id that is empty
  // or holds the separator, or the id query's own failure code.
  // E_INVALIDARG for a null or empty path. On failure the list is unchanged.
  static HRESULT CreateOvnSelectionObjectsFromPathElement(QORPathElement* path, const OvnViewTreeKey& key,
                                                          QORListPtrOvnSelectionObject& list);

  const std::vector<QORUnicodeString>& GetIdPath() const { return idPath_; }
  const QORUnicodeString& GetTreeKey() const { return treeKey_; }

 protected:
  OvnSelectionObject();

 private:
  friend struct OvnSelectionObjectAccess;

  std::vector<QORUnicodeString> idPath_;
  QORUnicodeString treeKey_;
  QORPathElement_var path_;  // the path it was made from; null when read from a set
};
