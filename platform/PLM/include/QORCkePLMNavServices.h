// Initialisation of new PLM objects' attributes.
#pragma once

#include "QORIInstance.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORCkePLMNavServices {
 public:
  // A new instance of type with no attribute written yet (reference for the
  // caller). environment, extraParameters and parameters are accepted for
  // the callers' sake (they pass null) and must be null. E_INVALIDARG
  // (instance null) for a null or enumeration type or a non-null argument
  // that must be null.
  static HRESULT InitializeAttributesWithBusinessLogic(QORIType* type, QORBaseUnknown* environment,
                                                       QORIInstance*& instance,
                                                       QORBaseUnknown* extraParameters = nullptr,
                                                       const QORCkeParmList* parameters = nullptr);

 private:
  QORCkePLMNavServices() = delete;
};
