// Knowledge types of PLM objects, by name.
#pragma once

#include "QORIType.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORCkePLMNavPublicServices {
 public:
  // The type of PLM object of that name in the connected store (reference
  // for the caller). E_FAIL (type null) when no provider is connected;
  // QOR_PLM_E_NOT_FOUND for a name the store does not define; the store's
  // code on a failed read.
  static HRESULT RetrieveKnowledgeType(const QORString& name, QORIType*& type);

 private:
  QORCkePLMNavPublicServices() = delete;
};
