/*
 * Hands the root references and root occurrences it is given to the session's
 * OrrinERootOccurrenceProviderSession instance, keeping nothing itself.
 */
#include "OrrinEngSessionRootOccurrencePrivateProvider.h"

#include "OrrinERootOccurrenceProviderSession.h"

void* OrrinEngSessionRootOccurrencePrivateProvider::QueryOwnInterface(const IID& iid) {
  if (iid == IID_PLMIRootOccurrencePrivateProvider)
    return static_cast<PLMIRootOccurrencePrivateProvider*>(this);
  return PLMIRootOccurrencePrivateProvider::QueryOwnInterface(iid);
}

HRESULT OrrinEngSessionRootOccurrencePrivateProvider::SetRootOccurrences(
    const QORListValQORBaseUnknown_var& rootReferences, const QORListValQORBaseUnknown_var& rootOccurrences) {
  OrrinERootOccurrenceProviderSession* lists = OrrinERootOccurrenceProviderSession::GetInstance();
  // Without the instance there is nowhere to put the lists, so the call fails.
  if (!lists) return E_FAIL;
  return lists->SetLists(rootReferences, rootOccurrences);
}
