// TEST HOOKS of the object operations: faults to inject into the instance
// insertions and the edit record's notes (off unless a test turns them on), and counts of the passes over
// every child that the product structure makes (they change nothing). Not
// for production code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QORPLMExport.h"
#include "QORTypes.h"

class QOR_PLM_API QORPLMStructureTestHooks {
 public:
  // The n-th call of QORCkePLMObjectOperationsServices::InsertExistingPLMObject
  // from now (1 = the next) fails with E_FAIL and the message "The insertion
  // was refused." without making anything; the others work. 0 turns it off.
  static void FailInsertion(int n);

  // The n-th listing of an occurrence for the next synchronisation of its
  // tree from now (1 = the next) fails as if memory ran out; 0 turns it off.
  static void FailListing(int n);

  // Passes of an occurrence over its reference's instances and
  // representation instances to bring its children up to date, since the
  // last Reset.
  static int64_t OccurrenceChildPasses();
  // Passes of a reference over its instances or representation instances
  // to find the order after the last one, since the last Reset.
  static int64_t InstanceOrderPasses();
  // Children of references and occurrences looked at, since the last Reset:
  // those listed, walked by a pass above, or visited by a synchronisation
  // of an occurrence tree.
  static int64_t ChildrenVisited();
  // Indexes of an occurrence's children by object id built, since the last
  // Reset.
  static int64_t ChildIndexBuilds();

  // The most occurrences and representation occurrences that may exist at
  // once, so that a test reaches the limit with a small model; 0 gives back
  // kQORPLMMaxOccurrences.
  static void SetMaxOccurrences(size_t most);
  // The occurrences and representation occurrences alive in the process.
  static size_t LiveOccurrences();

  // The n-th note of an edit record from now (1 = the next) fails as an
  // allocation that cannot be made: the change it was made for is not made.
  // 0 turns it off.
  static void FailEditNote(int n);

  // The faults off, the counts at 0 and the occurrence limit back.
  static void Reset();

 private:
  QORPLMStructureTestHooks() = delete;
};
