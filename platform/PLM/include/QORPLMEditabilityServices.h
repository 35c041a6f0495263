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
  // Checks the objects (as GetEditabilityStatus) and locks them in the store
  // for the connected user (mode 1, the only one): one status per object, 0
  // when it is locked for the user (or new, not stored yet), 1 when it is
  // not editable or the store refused the lock. S_OK (0) exactly when every
  // status is 0; S_FALSE otherwise; E_INVALIDARG for another mode, an empty
  // list or a null object (statuses then empty). A lock taken stays taken.
  static HRESULT CheckAndLock(const std::vector<QORBaseUnknown_var>& objects, std::vector<int>& statuses,
                              int mode, void* errors = nullptr);

 private:
  QORPLMEditabilityServices() = delete;
};
