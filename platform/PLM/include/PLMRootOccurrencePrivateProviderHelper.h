// The private root-occurrence provider in force: the one that the provider
// factory declared on the run-time singleton "RTSSingleton_ovnRTS" gives.
#pragma once

#include "PLMIRootOccurrencePrivateProvider.h"
#include "QORPLMExport.h"

class QOR_PLM_API PLMRootOccurrencePrivateProviderHelper {
 public:
  // The provider with a reference for the caller, and the factory's code.
  // E_NOINTERFACE and null when no library declared a factory; the
  // singleton's failure code.
  static HRESULT GetRootOccurrencePrivateProvider(PLMIRootOccurrencePrivateProvider*& provider);

 private:
  PLMRootOccurrencePrivateProviderHelper() = delete;
};
