// The data access of representations: a data extension of representation
// references that keeps their document, and a code extension of
// representation occurrences that asks their representation reference.
#pragma once

#include "PLMIRepReferenceDataAccess.h"
#include "QORDocument.h"

class QORPLMRepReferenceDataAccess final : public PLMIRepReferenceDataAccess {
 public:
  QORPLMRepReferenceDataAccess() = default;
  HRESULT GetDataObject(QORBaseUnknown*& data) override;

 protected:
  ~QORPLMRepReferenceDataAccess() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  QORDocument* document_ = nullptr;  // made at the first request; one reference held
};

class QORPLMRepOccurrenceDataAccess final : public PLMIRepReferenceDataAccess {
 public:
  QORPLMRepOccurrenceDataAccess() = default;
  HRESULT GetDataObject(QORBaseUnknown*& data) override;

 protected:
  ~QORPLMRepOccurrenceDataAccess() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
