// Reading of the client's selections, shared by the commands that act on
// them: the typed array of selection objects is read, each object gives the
// path it designates, and the objects are deleted again.
#pragma once

#include <memory>
#include <vector>

#include "OrrinTypedObjectServices.h"
#include "OvnParameters.h"
#include "OvnSelectionObject.h"
#include "QORPathElement.h"

// Appends the paths of the selection objects of the array name, in order.
// withoutPath counts the objects that designate no path. Returns the array
// read's code (the objects read before a failure still give their paths).
inline HRESULT OrrinReadSelectionPaths(const Ovn::Parameters& in, const char* name,
                                       std::vector<QORPathElement_var>& paths, int& withoutPath) {
  withoutPath = 0;
  std::vector<OvnSelectionObject*> read;
  const HRESULT hr = OrrinTypedObjectServices::ReadObjectArray(in, name, OvnSelectionObject::_Type, read);
  std::vector<std::unique_ptr<OvnSelectionObject>> selections(read.begin(), read.end());
  for (const std::unique_ptr<OvnSelectionObject>& selection : selections) {
    QORPathElement_var path;
    selection->GetPathElement(*path.put());
    if (path)
      paths.push_back(std::move(path));
    else
      ++withoutPath;
  }
  return hr;
}
