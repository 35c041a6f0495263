// What a knowledge type is made of, and the types of disciplines.
#pragma once

#include <vector>

#include "QORIType.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORCkeTypeProtectedServices {
 public:
  // Appends the types that type aggregates, in order (a reference for each
  // held by the handles; none for a plain type). E_INVALIDARG for a null or
  // enumeration type; the type read's code.
  static HRESULT AccessListOfAggregatedTypes(QORIType* type, std::vector<QORIType_var>& aggregated);
  // The type of the representations of a discipline: "Design" gives the
  // shape type "3DShape" (reference for the caller). QOR_PLM_E_NOT_FOUND
  // (type null) for another discipline; otherwise as
  // QORCkePLMNavPublicServices::RetrieveKnowledgeType.
  static HRESULT RetrieveDisciplineTypeFromAttributeValue(const QORString& discipline, QORIType*& type);

 private:
  QORCkeTypeProtectedServices() = delete;
};
