// TEST HOOKS of the services that the engineering model servers call on the
// PLM access: foreign-CAD identifier queries, occurrence synchronisations
// and visualization fathers. A record of the calls, and faults to inject
// into the occurrence services. Off unless a test turns them on; not for
// production code.
#pragma once

#include <vector>

#include "QORPLMExport.h"
#include "QORString.h"
#include "QORTypes.h"

enum class QORPLMEngCallKind {
  CADIdentifierQuery,         // QORLPVornixServices::GetCADIdentifier
  OccurrenceSynchronization,  // QORIOccurrenceServices::SynchronizeOccurrence
  VisuFatherAdded,            // QORILPRepVisuFatherCollection::AddFather
  RepVisuUpdate,              // QORILPRepVisuFather::UpdateRepVisu
};

// One call: the object id of the object it was made for (empty for an object
// without one) and what it returned.
struct QORPLMEngCall {
  QORPLMEngCallKind kind = QORPLMEngCallKind::CADIdentifierQuery;
  QORUnicodeString objectId;
  HRESULT result = S_OK;
};

class QOR_PLM_API QORPLMEngTestHooks {
 public:
  static void SetRecording(bool on);
  // Every call made while recording was on, in order.
  static std::vector<QORPLMEngCall> GetCalls();
  // The calls of one kind.
  static std::vector<QORPLMEngCall> GetCalls(QORPLMEngCallKind kind);

  // false: QORGetOccurrenceServices gives E_FAIL and null.
  static void SetOccurrenceServicesAvailable(bool available);
  // The synchronisation returns code instead of doing its work (a success
  // code too). S_OK turns it off.
  static void FailOccurrenceSynchronization(HRESULT code);

  // Recording off, the record emptied, every fault off.
  static void Reset();

 private:
  QORPLMEngTestHooks() = delete;
};
