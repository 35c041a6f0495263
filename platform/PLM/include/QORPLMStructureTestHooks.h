// TEST HOOKS of the object operations: a fault to inject into the instance
// insertions. Off unless a test turns it on; not for production code.
#pragma once

#include "QORPLMExport.h"
#include "QORTypes.h"

class QOR_PLM_API QORPLMStructureTestHooks {
 public:
  // The n-th call of QORCkePLMObjectOperationsServices::InsertExistingPLMObject
  // from now (1 = the next) fails with E_FAIL and the message "The insertion
  // was refused." without making anything; the others work. 0 turns it off.
  static void FailInsertion(int n);
  static void Reset();

 private:
  QORPLMStructureTestHooks() = delete;
};
