// The root-occurrence providers in force, found through the factory that a
// library declared on the run-time singleton of the view model's stack.
#include "OvnRunTimeStack.h"
#include "PLMIRootOccurrenceProviderFactory.h"
#include "PLMRootOccurrencePrivateProviderHelper.h"
#include "PLMRootOccurrenceProviderHelper.h"

namespace {

// The factory is looked up afresh for each request and not kept, so the answer follows what the
// singleton offers at that moment. A failure of either step comes back as its own code.
HRESULT GetFactory(PLMIRootOccurrenceProviderFactory_var& factory) {
  QORBaseUnknown_var singleton;
  RETURN_IF_FAILED(OvnRunTimeStack::GetSingleton("ovnRTS", *singleton.put()));
  return singleton->QueryInterface(IID_PLMIRootOccurrenceProviderFactory, factory.put_void());
}

}  // namespace

HRESULT PLMRootOccurrencePrivateProviderHelper::GetRootOccurrencePrivateProvider(
    PLMIRootOccurrencePrivateProvider*& provider) {
  provider = nullptr;
  PLMIRootOccurrenceProviderFactory_var factory;
  RETURN_IF_FAILED(GetFactory(factory));
  const HRESULT hr = factory->GetRootOccurrencePrivateProvider(provider);
  // A factory may fail and still have filled the pointer. Releasing it here keeps one rule for
  // callers: after a failure provider is null and there is nothing to release.
  if (FAILED(hr) && provider) {
    provider->Release();
    provider = nullptr;
  }
  return hr;
}

HRESULT PLMRootOccurrenceProviderHelper::GetRootOccurrenceProvider(PLMIRootOccurrenceProvider*& provider) {
  // Cleared before the lookup, so that a missing singleton or factory also leaves null.
  provider = nullptr;
  PLMIRootOccurrenceProviderFactory_var factory;
  RETURN_IF_FAILED(GetFactory(factory));
  const HRESULT hr = factory->GetRootOccurrenceProvider(provider);
  if (FAILED(hr) && provider) {
    provider->Release();
    provider = nullptr;
  }
  return hr;
}
