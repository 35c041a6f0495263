// Whether loaded PLM objects may be edited by the connected user.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORPLMEditabilityServices {
 public:
  // One flag per object, in order: editable when it is a PLM component (or
  // an occurrence, which answers for its instance or, at the root, its
  // reference) that is not removed, is editable in the store and is not
  // locked by another user. S_OK exactly when every object is editable,
  // S_FALSE otherwise; E_INVALIDARG for an empty list or a null object
  // (flags then empty). errors is accepted for the callers' sake (they pass
  // null) and not written.
  static HRESULT GetEditabilityStatus(const std::vector<QORBaseUnknown_var>& objects,
                                      std::vector<bool>& editable, void* errors = nullptr);

 private:
  QORPLMEditabilityServices() = delete;
};
