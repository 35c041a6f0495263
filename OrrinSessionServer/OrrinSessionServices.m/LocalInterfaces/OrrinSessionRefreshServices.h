// Concurrent engineering of the client's selections: how the objects behind
// them stand against the database that other users save into, reported per
// occurrence, and the refresh that brings them up to date.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QORPathElement.h"
#include "QORString.h"

class OrrinSessionErrorMgr;
class QORPLMOccurrenceIndex;

class OrrinSessionRefreshServices {
 public:
  // The refresh status of the instance and the reference behind each
  // selection (and, with expandAll, of everything below the references).
  // Each loaded component's related occurrences under the session's root
  // are appended to objectsToRefresh with the status text in refreshStatus
  // (the two stay parallel); a component that only the database holds gives
  // its physical id in physicalIds. The status query's code; E_FAIL, and
  // nothing reported, when it gave a status count other than the component
  // count. Each occurrence is named by its whole path, so that a deep or
  // shared structure makes occurrences times depth path elements: an
  // answer holds at most as many path elements as the host may hold
  // occurrences (QORPLMMaxOccurrences()). Past that: E_OUTOFMEMORY,
  // "AnswerTooLarge" recorded in errors (when given) and nothing reported,
  // found before more than that was built.
  static HRESULT GetRefreshStatus(std::vector<QORPathElement_var> selections, bool expandAll,
                                  OrrinSessionErrorMgr* errors, std::vector<QORUnicodeString>& refreshStatus,
                                  std::vector<QORPathElement_var>& objectsToRefresh,
                                  std::vector<QORUnicodeString>& physicalIds);

  // Refreshes the instance and the reference behind each selection (and,
  // with expandAll, everything below the references). The status query's
  // code when there is nothing to refresh, else the refresh's (S_FALSE when
  // objects changed in the session too were left as they are).
  static HRESULT Refresh(std::vector<QORPathElement_var> selections, bool expandAll);

 private:
  // Appends the occurrences (or representation occurrences) that underRoot
  // (the tree under the session's root, indexed once for all components;
  // null when there is no root) holds of the object that component
  // designates, as loaded in the session. S_OK when at least one was
  // appended, else the last code; E_FAIL for a null component, one without
  // identifier or not loaded.
  static HRESULT GetRelatedOccAndRepOccFromPLMComponent(QORBaseUnknown_var& component,
                                                        const QORPLMOccurrenceIndex* underRoot,
                                                        QORListValQORBaseUnknown_var& occurrences);
  // A new path of occurrence (reference of the handle); null when none can
  // be built.
  static QORPathElement_var BuildPathElement(const QORBaseUnknown_var& occurrence);

  OrrinSessionRefreshServices() = delete;
  ~OrrinSessionRefreshServices() = delete;
};
