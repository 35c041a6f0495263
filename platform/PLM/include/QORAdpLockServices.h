// Lock state of PLM objects in the store, asked by identifier: whether each
// object is locked, and by whom relative to the connected user.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORIAdpPLMIdentificator.h"
#include "QORPLMExport.h"
#include "QORString.h"

// The lock of one object, as the store holds it when asked.
class QOR_PLM_API QORAdpLockInformation : public QORBaseUnknown {
 public:
  enum Kind : int { NotLocked = 0, LockedByUser = 1, LockedByOther = 2 };

  QORAdpLockInformation(const QORPLMPhysicalId& id, int kind, const QORString& holder);

  const QORPLMPhysicalId& GetPLMId() const { return id_; }
  // 0 not locked, 1 locked by the connected user, 2 locked by another user.
  int GetLockKind() const { return kind_; }
  // The user who holds the lock; empty when not locked.
  const QORString& GetLockHolder() const { return holder_; }

 protected:
  ~QORAdpLockInformation() override;

 private:
  QORPLMPhysicalId id_;
  int kind_;
  QORString holder_;
};

class QOR_PLM_API QORAdpLockServices {
 public:
  // Appends one lock information per identifier, in order, each with a
  // reference for the caller. The object must be loaded in the current
  // session; its lock is read from its store (an object not stored yet is
  // not locked). E_INVALIDARG for an empty list or a null identifier, E_FAIL
  // without a session, QOR_PLM_E_NOT_FOUND for an object not loaded, or the
  // store's code; nothing is appended on failure.
  static HRESULT IsLocked(const std::vector<QORIAdpPLMIdentificator*>& identifiers,
                          std::vector<QORAdpLockInformation*>& locks);

 private:
  QORAdpLockServices() = delete;
};
