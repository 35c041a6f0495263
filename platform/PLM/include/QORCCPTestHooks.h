// TEST HOOKS of the copy-and-paste actor: a refusal to inject into CanCut.
// Off unless a test turns it on; not for production code.
#pragma once

#include "QORPLMExport.h"

class QOR_PLM_API QORCCPTestHooks {
 public:
  // The n-th QORCCP_Actor::CanCut from now (1 = the next) refuses, pushing
  // its usual error; the others answer as usual. 0 turns it off.
  static void RefuseCut(int n);
  // The clipboards emptied, the refusal off.
  static void Reset();

 private:
  QORCCPTestHooks() = delete;
};
