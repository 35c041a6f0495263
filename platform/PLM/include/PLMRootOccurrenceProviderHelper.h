// The public root-occurrence provider in force: the one that the provider
// factory declared on the run-time singleton "RTSSingleton_ovnRTS" gives.
#pragma once

#include "PLMIRootOccurrenceProvider.h"
#include "QORPLMExport.h"

class QOR_PLM_API PLMRootOccurrenceProviderHelper {
 public:
  // The provider with a reference for the caller, and the factory's code.
  // E_NOINTERFACE and null when no library declared a factory; the
  // singleton's failure code.
  static HRESULT GetRootOccurrenceProvider(PLMIRootOccurrenceProvider*& provider);

 private:
  PLMRootOccurrenceProviderHelper() = delete;
};
