// A selection path: the objects from a root (the top element) down to a
// selected object (the leaf element), each held with a reference of the path,
// and a cursor to walk them in either direction.
//
// Indexes are 1-based from the top, as in the platform's lists. Elements are
// handed out as handles carrying their own reference.
//
// The cursor sits on an index from 0 (above the top) to GetSize() + 1 (below
// the leaf). InitToTopElement and InitToLeafElement put it on the top or the
// leaf; the first Next...Element call after them returns that element without
// moving, every later call moves one step (toward the leaf for
// NextChildElement, toward the top for NextFatherElement) and returns the
// element reached, null once past the end. So after an upward walk stops on
// an element, NextChildElement returns the element below it.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"

QOR_SYSTEM_API extern const IID IID_QORPathElement;

class QORPathElement;
QOR_DECLARE_VAR(QORPathElement);

class QOR_SYSTEM_API QORPathElement : public QORBaseUnknown {
 public:
  QORPathElement();  // an empty path, cursor above the top; count 1 for the creator

  int GetSize() const { return static_cast<int>(elements_.size()); }
  // The element at index (1 = top); null outside 1..GetSize().
  QORBaseUnknown_var GetElement(int index) const;

  // Appends object below the leaf, with a reference of the path. E_INVALIDARG
  // for null, E_OUTOFMEMORY; the path is unchanged on failure. The cursor
  // keeps its index.
  HRESULT AddChildElement(QORBaseUnknown* object);
  // Takes the leaf out and releases it. E_FAIL for an empty path. A cursor
  // on or below the old leaf moves to just below the new one, so that the
  // next NextFatherElement gives the new leaf.
  HRESULT RemoveLeafElement();

  // A new path with the same elements (each with a reference of the copy) and
  // the same cursor; null only when memory runs out.
  QORPathElement_var Clone() const;

  void InitToTopElement();
  void InitToLeafElement();
  // Cursor steps (see above); null past the end or on an empty path.
  QORBaseUnknown_var NextChildElement();
  QORBaseUnknown_var NextFatherElement();
  // The element under the cursor, without moving; null when it is off the path.
  QORBaseUnknown_var GetCurrentElement() const;

  // Searches from the leaf toward the top; the cursor does not move.
  // FindElement: the element nearest the leaf that answers iid, as the path
  // holds it (reference for the caller); null when none does.
  QORBaseUnknown_var FindElement(const IID& iid) const;
  // Search: S_OK and *out = that element queried for iid (reference for the
  // caller); E_FAIL and *out null when none answers; E_POINTER for a null out.
  HRESULT Search(const IID& iid, void** out) const;
  // GetSubPath: a new path from the top down to the element nearest the leaf
  // that answers the interface registered in the dictionary under
  // interfaceName, cursor above the top; null when the name is unknown, no
  // element answers it or memory runs out.
  QORPathElement_var GetSubPath(const char* interfaceName) const;

 protected:
  ~QORPathElement() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::vector<QORBaseUnknown_var> elements_;
  int cursor_ = 0;            // 0 above the top, GetSize() + 1 below the leaf
  bool cursorFresh_ = false;  // just initialised: the next step returns the element in place
};
