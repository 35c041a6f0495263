// Saves PLM components: every new, modified and removed object of the given
// components' subtrees, written in one store transaction (revisions bumped
// by the store). When the store refuses any object (not editable, locked by
// another user, changed since it was loaded...), nothing is written, the
// objects in memory keep their states, and the error monitor holds one item
// per refused object.
#pragma once

#include "QORIAdpErrorMonitor.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORPLMExport.h"
#include "QORPLMStoreErrors.h"

class QOR_PLM_API QORPLMProtectedSaver {
 public:
  // monitor may be null: the saver then makes its own when a save fails.
  explicit QORPLMProtectedSaver(QORIAdpErrorMonitor* monitor = nullptr);
  QORPLMProtectedSaver(const QORPLMProtectedSaver&) = delete;
  QORPLMProtectedSaver& operator=(const QORPLMProtectedSaver&) = delete;
  ~QORPLMProtectedSaver();

  // S_OK, also when there is nothing to save. Failures (nothing written):
  // QOR_PLM_E_SAVE_REFUSED with monitor items; E_INVALIDARG for a null or
  // foreign component or components of two repositories; E_FAIL when their
  // provider is no longer connected; the store's failure code (one monitor
  // item).
  HRESULT Save(const QORListPtrQORIPLMComponent& components);

  // As for the opener.
  HRESULT GetErrorMonitor(QORIAdpErrorMonitor*& monitor);

 private:
  QORIAdpErrorMonitor_var monitor_;
};
