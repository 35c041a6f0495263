// Declared by a library on the run-time singleton "RTSSingleton_ovnRTS": the
// root-occurrence providers it supplies to the session.
#pragma once

#include "PLMIRootOccurrencePrivateProvider.h"
#include "PLMIRootOccurrenceProvider.h"
#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_PLMIRootOccurrenceProviderFactory;

class QOR_PLM_API PLMIRootOccurrenceProviderFactory : public QORBaseUnknown {
 public:
  // Each hands out a provider with a reference for the caller.
  virtual HRESULT GetRootOccurrenceProvider(PLMIRootOccurrenceProvider*& provider) = 0;
  virtual HRESULT GetRootOccurrencePrivateProvider(PLMIRootOccurrencePrivateProvider*& provider) = 0;

 protected:
  ~PLMIRootOccurrenceProviderFactory() override = default;
};

QOR_DECLARE_VAR(PLMIRootOccurrenceProviderFactory);
