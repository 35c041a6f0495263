// Asking the session for this interface creates the session's singleton of
// root references and root occurrences (OrrinERootOccurrenceProviderSession).
#pragma once

#include "QORBaseUnknown.h"

extern const IID IID_OrrinIRootOccurrenceProviderSession;

class OrrinIRootOccurrenceProviderSession : public QORBaseUnknown {
 protected:
  ~OrrinIRootOccurrenceProviderSession() override = default;
};

QOR_DECLARE_VAR(OrrinIRootOccurrenceProviderSession);
