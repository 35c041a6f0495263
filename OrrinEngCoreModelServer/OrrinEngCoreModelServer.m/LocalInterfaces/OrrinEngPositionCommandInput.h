// Input pieces of the position commands: the "selection" and optional
// "context" objects read as the paths they designate.
#pragma once

#include "OvnParameters.h"
#include "QORPathElement.h"

class OrrinEngPositionCommandInput {
 public:
  // Reads "selection" (required) and "context" (optional: absent or
  // unreadable leaves context null). E_FAIL when there is no selection
  // object, or when either object designates no path; S_OK otherwise. Both
  // paths are set to what could be read.
  static HRESULT ReadSelectionAndContext(const Ovn::Parameters& in, QORPathElement_var& selection,
                                         QORPathElement_var& context);

 private:
  OrrinEngPositionCommandInput() = delete;
};
