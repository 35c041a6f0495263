/*
 * Reads the root occurrences from the session's OrrinERootOccurrenceProviderSession instance. The
 * iterator form calls the list form and wraps what it gets.
 */
#include "OrrinEngSessionRootOccurrenceProvider.h"

#include <new>

#include "OrrinERootOccurrenceProviderSession.h"

void* OrrinEngSessionRootOccurrenceProvider::QueryOwnInterface(const IID& iid) {
  if (iid == IID_PLMIRootOccurrenceProvider) return static_cast<PLMIRootOccurrenceProvider*>(this);
  return PLMIRootOccurrenceProvider::QueryOwnInterface(iid);
}

HRESULT OrrinEngSessionRootOccurrenceProvider::GetRootOccurrences(PLMRootOccurrenceIterator& iterator,
                                                                  const char* typeName) {
  QORListValQORBaseUnknown_var rootOccurrences;
  const HRESULT hr = GetRootOccurrences(rootOccurrences, typeName);
  // Set after a failure too: when there is no session instance, the caller's old iterator is
  // replaced by one over an empty list.
  iterator = PLMRootOccurrenceIterator(std::move(rootOccurrences));
  return hr;
}

HRESULT OrrinEngSessionRootOccurrenceProvider::GetRootOccurrences(
    QORListValQORBaseUnknown_var& rootOccurrences, const char* /*typeName*/) {
  // Every root occurrence is given, whatever type was asked for.
  OrrinERootOccurrenceProviderSession* lists = OrrinERootOccurrenceProviderSession::GetInstance();
  if (!lists) return E_FAIL;
  // GetLists gives both lists at once; the references are needed only for the call and dropped on
  // return.
  QORListValQORBaseUnknown_var references;
  return lists->GetLists(references, rootOccurrences);
}
