// Input and output pieces that the item commands share: selection objects
// read from the input set as the paths they designate, and paths written
// back as selection objects of the session's scene.
#pragma once

#include <vector>

#include "OvnParameters.h"
#include "QORPathElement.h"

class OrrinEngItemCommandInput {
 public:
  // Reads the selection object name. S_OK and path set to the path it
  // designates, or null when it designates none (present); the read's failure
  // code and path null when it is absent or unreadable.
  static HRESULT ReadSelectionPath(const Ovn::Parameters& in, const char* name, QORPathElement_var& path);

  // Appends the path of each selection object of the array name. E_FAIL when
  // an object designates no path (the others are still taken); otherwise the
  // array read's code.
  static HRESULT ReadSelectionPaths(const Ovn::Parameters& in, const char* name,
                                    std::vector<QORPathElement_var>& paths);

  // Raw pointers for the services, which do not keep them.
  static std::vector<QORPathElement*> Raw(const std::vector<QORPathElement_var>& paths);

 private:
  OrrinEngItemCommandInput() = delete;
};
