// The session's public root-occurrence provider (a code extension of
// "QORSession"): the root occurrences this library made, whatever the type
// asked for.
#pragma once

#include "PLMIRootOccurrenceProvider.h"

class OrrinEngSessionRootOccurrenceProvider : public PLMIRootOccurrenceProvider {
 public:
  OrrinEngSessionRootOccurrenceProvider() = default;

  // iterator is replaced in every case (empty on failure); the list form's code.
  HRESULT GetRootOccurrences(PLMRootOccurrenceIterator& iterator, const char* typeName) override;
  // A copy of the session's root occurrences. S_OK; E_FAIL without a
  // session; E_OUTOFMEMORY.
  HRESULT GetRootOccurrences(QORListValQORBaseUnknown_var& rootOccurrences, const char* typeName) override;

 protected:
  ~OrrinEngSessionRootOccurrenceProvider() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
