// The root-occurrence providers of this library, declared to the platform
// as a data extension of the run-time singleton "RTSSingleton_ovnRTS": both
// are extensions of the session, reached through its server manager.
#pragma once

#include "PLMIRootOccurrenceProviderFactory.h"

class OrrinEngRootOccurrenceProviderFactory_cs : public PLMIRootOccurrenceProviderFactory {
 public:
  OrrinEngRootOccurrenceProviderFactory_cs() = default;

  // The manager lookup's failure code; its success code with provider
  // untouched when it gave no manager; else the manager's query's code.
  HRESULT GetRootOccurrenceProvider(PLMIRootOccurrenceProvider*& provider) override;
  HRESULT GetRootOccurrencePrivateProvider(PLMIRootOccurrencePrivateProvider*& provider) override;

 protected:
  ~OrrinEngRootOccurrenceProviderFactory_cs() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
