// Brings the session's occurrence structure up to date after a command edited
// the references and instances below an occurrence. Every editing service
// ends with it; callers make one object for one call.
#pragma once

#include "OrrinAuthoringServerExport.h"
#include "QORTypes.h"

class QORIPLMNavOccurrence;

class ORRIN_AUTHORING_API OrrinAuthoringHelper {
 public:
  OrrinAuthoringHelper();
  virtual ~OrrinAuthoringHelper();

  // Synchronises the occurrences below occurrence with the occurrence
  // services of the session: their code. S_OK, with nothing done, for a null
  // occurrence or when the session has no occurrence services. The
  // occurrence is held for the call and not changed otherwise.
  HRESULT Synchronize(QORIPLMNavOccurrence* occurrence);
};
