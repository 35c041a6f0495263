// The session's private root-occurrence provider (a code extension of
// "QORSession"): it records the root occurrences this library makes.
#pragma once

#include "PLMIRootOccurrencePrivateProvider.h"

class OrrinEngSessionRootOccurrencePrivateProvider : public PLMIRootOccurrencePrivateProvider {
 public:
  OrrinEngSessionRootOccurrencePrivateProvider() = default;

  // Replaces the session's lists. S_OK; E_FAIL without a session.
  HRESULT SetRootOccurrences(const QORListValQORBaseUnknown_var& rootReferences,
                             const QORListValQORBaseUnknown_var& rootOccurrences) override;

 protected:
  ~OrrinEngSessionRootOccurrencePrivateProvider() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
