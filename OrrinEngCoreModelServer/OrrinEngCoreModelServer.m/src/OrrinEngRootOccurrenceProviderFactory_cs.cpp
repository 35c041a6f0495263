/*
 * Finds the session's two root-occurrence providers by querying the session server manager for
 * their interfaces. Both getters differ only in the interface id they ask for.
 */
#include "OrrinEngRootOccurrenceProviderFactory_cs.h"

#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"

namespace {

// The manager is an extension of the session: asking it finds the session's
// provider extensions.
HRESULT QueryManager(const IID& iid, void** provider) {
  OrrinISessionServerManager_var manager;
  const HRESULT hr = OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (FAILED(hr) || !manager) return hr;
  // The local manager reference is released on return; the one QueryInterface adds to the provider
  // belongs to the caller.
  return manager->QueryInterface(iid, provider);
}

}  // namespace

void* OrrinEngRootOccurrenceProviderFactory_cs::QueryOwnInterface(const IID& iid) {
  // The cast matters because the result is a void pointer: it must point at the interface's own
  // part of the object.
  if (iid == IID_PLMIRootOccurrenceProviderFactory)
    return static_cast<PLMIRootOccurrenceProviderFactory*>(this);
  return PLMIRootOccurrenceProviderFactory::QueryOwnInterface(iid);
}

HRESULT OrrinEngRootOccurrenceProviderFactory_cs::GetRootOccurrenceProvider(
    PLMIRootOccurrenceProvider*& provider) {
  // The query writes straight into the caller's typed pointer, so the id must name exactly that
  // pointer's interface.
  return QueryManager(IID_PLMIRootOccurrenceProvider, reinterpret_cast<void**>(&provider));
}

HRESULT OrrinEngRootOccurrenceProviderFactory_cs::GetRootOccurrencePrivateProvider(
    PLMIRootOccurrencePrivateProvider*& provider) {
  return QueryManager(IID_PLMIRootOccurrencePrivateProvider, reinterpret_cast<void**>(&provider));
}
