// Completion parameters of an open: what the opener brings in along with the
// objects asked for. An open always completes a reference with its whole
// subtree; authoring mode says the objects are opened to be edited (it is
// recorded with the open, see QORPLMTestHooks).
#pragma once

#include "QORPLMExport.h"

class QOR_PLM_API QORPLMAuthoringCompletionParameters {
 public:
  bool IsAuthoringMode() const { return authoring_; }
  void SetAuthoringMode(bool authoring) { authoring_ = authoring; }

 private:
  bool authoring_ = false;
};
