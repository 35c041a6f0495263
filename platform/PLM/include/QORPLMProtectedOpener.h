// Opens references from the connected provider's store into the session's
// space: each reference with its whole subtree (instances, the references
// they instantiate, representation references and instances, attributes),
// in one read per reference. Objects already loaded are reused as they are
// (with their unsaved changes); an open that fails loads nothing.
#pragma once

#include <utility>
#include <vector>

#include "QORIAdpErrorMonitor.h"
#include "QORIAdpPLMIdentificator.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORPLMAuthoringCompletionParameters.h"
#include "QORPLMComponentData.h"
#include "QORPLMExport.h"
#include "QORPLMLoadingRules.h"
#include "QORPLMStoreErrors.h"

class QOR_PLM_API QORPLMProtectedOpener {
 public:
  // monitor may be null: the opener then makes its own when an open fails.
  explicit QORPLMProtectedOpener(const QORPLMAuthoringCompletionParameters& parameters,
                                 QORIAdpErrorMonitor* monitor = nullptr);
  QORPLMProtectedOpener(const QORPLMProtectedOpener&) = delete;
  QORPLMProtectedOpener& operator=(const QORPLMProtectedOpener&) = delete;
  ~QORPLMProtectedOpener();

  // Adds a reference to open. S_OK; E_INVALIDARG for null.
  HRESULT AddIdentifier(QORIAdpPLMIdentificator* identifier);

  // Opens every identifier added, applies rules, inserts each opened
  // reference into bag as a root (S_FALSE from the bag when it is there
  // already is fine) and records it in data. S_OK.
  // Failures, after which nothing was loaded, inserted or recorded and the
  // error monitor holds one item per refused object: E_INVALIDARG for no
  // identifier, a load mode outside 0..5 or an object that is not a
  // reference; E_FAIL when no provider is connected or there is no session;
  // QOR_PLM_E_NOT_FOUND for an object that does not exist; QOR_PLM_E_BAD_DATA
  // for a stored structure that contains itself; the store's failure code.
  HRESULT CompleteAndOpen(QORPLMComponentData& data, QOROmbLifeCycleRootsBag& bag,
                          const QORPLMLoadingRules& rules);

  // The open gives the rules' load mode to every representation it reaches,
  // those that objects open already share with it included. This gives each
  // representation that was loaded before the last CompleteAndOpen the mode
  // it had then: for a caller that lets the opened objects go again (a
  // refused open), or that wants only what it loaded in the new mode.
  // Nothing happens when no open has changed a mode.
  void RestoreSharedLoadModes();

  // The monitor given or made (reference for the caller); E_FAIL and null
  // when there is none (no monitor was given and nothing failed).
  HRESULT GetErrorMonitor(QORIAdpErrorMonitor*& monitor);

 private:
  QORPLMAuthoringCompletionParameters parameters_;
  QORIAdpErrorMonitor_var monitor_;
  std::vector<QORIAdpPLMIdentificator_var> identifiers_;
  // Each representation loaded before the open whose mode the open changed,
  // with the mode it had.
  std::vector<std::pair<QORBaseUnknown_var, int>> sharedLoadModes_;
};
