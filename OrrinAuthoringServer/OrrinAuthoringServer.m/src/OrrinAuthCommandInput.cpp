/*
 * Turns a named array of selection objects into owned paths, and lends those paths out as raw
 * pointers for one service call.
 */
#include "OrrinAuthCommandInput.h"

#include <memory>

#include "OrrinAuthSelectionServices.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"

OrrinAuthSelectionRead OrrinAuthCommandInput::ReadSelectionPaths(const Ovn::Parameters& in, const char* name,
                                                                 std::vector<QORPathElement_var>& paths) {
  OrrinAuthSelectionRead read;
  std::vector<OvnSelectionObject*> objects;
  read.hr = OrrinTypedObjectServices::ReadObjectArray(in, name, OvnSelectionObject::_Type, objects);
  // Ownership passes to the unique_ptrs before the code is looked at, so objects delivered by a
  // failed read are freed too.
  std::vector<std::unique_ptr<OvnSelectionObject>> selections(objects.begin(), objects.end());
  read.delivered = static_cast<int>(selections.size());
  for (const std::unique_ptr<OvnSelectionObject>& selection : selections) {
    QORPathElement_var path;
    OrrinAuthSelectionServices::PathElementFromOvnSelectionObject(selection.get(), *path.put());
    // The null path, not the call's code, marks a selection without a path; three objects with one
    // such give delivered 3, withoutPath 1.
    if (path)
      paths.push_back(std::move(path));
    else
      ++read.withoutPath;
  }
  return read;
}

std::vector<QORPathElement*> OrrinAuthCommandInput::Raw(const std::vector<QORPathElement_var>& paths) {
  std::vector<QORPathElement*> raw;
  raw.reserve(paths.size());
  for (const QORPathElement_var& path : paths) raw.push_back(path.get());
  return raw;
}
