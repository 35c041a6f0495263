// Reading of the client's selections for the authoring commands: each
// selection object of a typed array is turned into the path it designates at
// once and deleted.
#pragma once

#include <vector>

#include "OvnParameters.h"
#include "QORPathElement.h"

struct OrrinAuthSelectionRead {
  HRESULT hr = E_FAIL;  // the array read's code
  int delivered = 0;    // selection objects read
  int withoutPath = 0;  // of those, the ones that designate no path
};

class OrrinAuthCommandInput {
 public:
  // Appends the paths of the selection objects of the array name, in order;
  // objects without a path are counted, not appended.
  static OrrinAuthSelectionRead ReadSelectionPaths(const Ovn::Parameters& in, const char* name,
                                                   std::vector<QORPathElement_var>& paths);

  // Raw pointers for the services, which do not keep them.
  static std::vector<QORPathElement*> Raw(const std::vector<QORPathElement_var>& paths);

 private:
  OrrinAuthCommandInput() = delete;
};
