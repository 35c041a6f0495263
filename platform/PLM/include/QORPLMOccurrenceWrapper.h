// An occurrence seen through the path that designates it, or given itself:
// the wrapper gives the occurrence's interfaces and its path.
#pragma once

#include "QORIPLMNavOccurrence.h"
#include "QORPLMExport.h"
#include "QORPathElement.h"

class QOR_PLM_API QORPLMOccurrenceWrapper {
 public:
  // Wraps the leaf of path (an occurrence or a representation occurrence);
  // the wrapper keeps its own reference on the path. Null or empty: nothing
  // is wrapped.
  explicit QORPLMOccurrenceWrapper(QORPathElement* path);
  // Wraps occurrence, with a reference of its own. Null: nothing is wrapped.
  explicit QORPLMOccurrenceWrapper(QORIPLMNavOccurrence* occurrence);

  // The wrapped object queried for iid, with a reference for the caller:
  // the query's code. E_FAIL when nothing is wrapped, E_POINTER for a null
  // out; *object is null on failure.
  HRESULT GetPLMNavOccurrenceObject(const IID& iid, void** object) const;

  // A new path of the wrapped object (reference for the caller): made from a
  // path, a copy of that path; made from an occurrence of this access, the
  // objects from its root occurrence down to it. With fatherPath, a copy of
  // fatherPath followed by the wrapped object. S_FALSE and null for an
  // occurrence of another implementation, whose own QORIBuildPath knows its
  // path; E_FAIL and null when nothing is wrapped or the occurrence no
  // longer hangs under its root; E_OUTOFMEMORY.
  HRESULT BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) const;

 private:
  QORPathElement_var path_;
  QORBaseUnknown_var object_;  // the wrapped object
};
