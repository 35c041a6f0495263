/*
 * Reports who holds the lock on each component in a list. IsLocked resolves every identifier to a
 * component loaded in the current session, reads the lock holder from the repository's store and
 * turns it into a QORAdpLockInformation. Results gather in a local list and reach the caller's
 * list only after every identifier has succeeded, so a failure appends nothing.
 */
#include "QORAdpLockServices.h"

#include <new>

#include "QOROmxSR.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMRepository.h"
#include "QORPLMSessionSpace.h"
#include "QORPLMStoreErrors.h"

QORAdpLockInformation::QORAdpLockInformation(const QORPLMPhysicalId& id, int kind, const QORString& holder)
    : id_(id), kind_(kind), holder_(holder) {}

QORAdpLockInformation::~QORAdpLockInformation() = default;

HRESULT QORAdpLockServices::IsLocked(const std::vector<QORIAdpPLMIdentificator*>& identifiers,
                                     std::vector<QORAdpLockInformation*>& locks) {
  if (identifiers.empty()) return E_INVALIDARG;
  for (QORIAdpPLMIdentificator* identifier : identifiers)
    if (!identifier) return E_INVALIDARG;
  QORPLMSessionSpace* space = nullptr;
  if (FAILED(QORPLMSessionSpace::Current(space)) || !space) return E_FAIL;

  std::vector<QOROmxSR<QORAdpLockInformation>> found;
  HRESULT hr = S_OK;
  for (QORIAdpPLMIdentificator* identifier : identifiers) {
    QORPLMPhysicalId id;
    if (FAILED(hr = identifier->GetPLMId(id))) break;
    QORIPLMComponent_var component;
    if (FAILED(space->GetLoadedComponent(id, IID_QORIPLMComponent, component.put_void())) || !component) {
      hr = QOR_PLM_E_NOT_FOUND;
      break;
    }
    const QORPLMComponentCore* core = QORPLMCoreOf(component.get());
    if (!core) {
      hr = QOR_PLM_E_NOT_FOUND;
      break;
    }
    // The store, not the loaded row, knows locks taken since the load.
    std::string holder;
    // A New component is not looked up in the store: its holder stays empty and it is reported as
    // NotLocked.
    if (core->State() != QORPLMComponentState::New) {
      QORPLMComponentRow row;
      if (FAILED(hr = core->Repository()->GetStore().ReadComponent(id, row))) break;
      holder = row.lockHolder;
    }
    // An empty holder means no lock; otherwise the holder is compared with the repository's
    // current user to tell an own lock from someone else's.
    const int kind = holder.empty()                            ? QORAdpLockInformation::NotLocked
                     : holder == core->Repository()->GetUser() ? QORAdpLockInformation::LockedByUser
                                                               : QORAdpLockInformation::LockedByOther;
    QORAdpLockInformation* lock = new (std::nothrow) QORAdpLockInformation(id, kind, QORString(holder));
    if (!lock) {
      hr = E_OUTOFMEMORY;
      break;
    }
    found.emplace_back();
    found.back().attach(lock);
  }
  if (FAILED(hr)) return hr;
  // Capacity is taken before the first release(), so push_back cannot throw while a released
  // pointer belongs to neither list. Entries already in locks stay in front of the new ones.
  locks.reserve(locks.size() + found.size());
  for (QOROmxSR<QORAdpLockInformation>& lock : found) locks.push_back(lock.release());
  return S_OK;
}
