// Searches over the loaded product structure.
#pragma once

#include <vector>

#include "QORIPLMNavEntity.h"
#include "QORIPLMNavReference.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORPLMNavServices {
 public:
  // Appends every live instance of entity (instances of a reference,
  // representation instances of a representation reference) found under
  // the roots, depth first in sibling order, each once. S_OK;
  // E_INVALIDARG for a null entity; E_OUTOFMEMORY.
  static HRESULT ListInstancesOfRefUnder(const std::vector<QORIPLMNavReference_var>& roots,
                                         QORIPLMNavEntity* entity,
                                         std::vector<QORBaseUnknown_var>& instances);

 private:
  QORPLMNavServices() = delete;
};
