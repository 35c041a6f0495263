// The representations a reference aggregates: it makes new shapes, each a
// representation reference of the reference shown under it by a new
// representation instance (both New until a save).
#pragma once

#include "QORIInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORIType.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_PLMIAggregatedRepresentations;

class QOR_PLM_API PLMIAggregatedRepresentations : public QORBaseUnknown {
 public:
  // The document type of the shapes it makes.
  static constexpr const char* kPartDocumentType = "QORPart";

  // A new shape of type, with the parameters written as its attributes;
  // its display name is the reference's. representation (reference for the
  // caller) is null on failure: E_INVALIDARG for a null type, one that is no
  // representation type, or a document type other than "QORPart";
  // E_FAIL for a removed or non-editable reference; a parameter's code.
  virtual HRESULT CreateRepresentation(QORIType* type, const QORCkeParmList& parameters,
                                       const QORString& documentType,
                                       QORIPLMNavRepReference*& representation) = 0;
  // The same from an initialised instance: its type and values, then the
  // parameters; its display name is the instance's "V_Name" when written.
  virtual HRESULT CreateRepresentation(QORIInstance* instance, const QORCkeParmList& parameters,
                                       const QORString& documentType,
                                       QORIPLMNavRepReference*& representation) = 0;

 protected:
  ~PLMIAggregatedRepresentations() override = default;
};

QOR_DECLARE_VAR(PLMIAggregatedRepresentations);
