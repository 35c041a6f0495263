#include "OrrinERootOccurrenceProviderSession.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"

namespace {

// A broken invariant of the singleton cannot be reported to a client: stop.
[[noreturn]] void FatalContractFailure(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

OrrinERootOccurrenceProviderSession* OrrinERootOccurrenceProviderSession::_singleton = nullptr;

OrrinERootOccurrenceProviderSession::OrrinERootOccurrenceProviderSession() {
  _rootReferences.clear();
  _rootOccurrences.clear();
  if (_singleton != nullptr)
    FatalContractFailure("AssertionFailed:NULL == OrrinERootOccurrenceProviderSession::_singleton");
  _singleton = this;
}

OrrinERootOccurrenceProviderSession::~OrrinERootOccurrenceProviderSession() {
  _rootReferences.clear();
  _rootOccurrences.clear();
  if (_singleton != this)
    FatalContractFailure("AssertionFailed:this == OrrinERootOccurrenceProviderSession::_singleton");
  _singleton = nullptr;
}

void* OrrinERootOccurrenceProviderSession::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OrrinIRootOccurrenceProviderSession)
    return static_cast<OrrinIRootOccurrenceProviderSession*>(this);
  return OrrinIRootOccurrenceProviderSession::QueryOwnInterface(iid);
}

void OrrinERootOccurrenceProviderSession::CreateSessionInstance() {
  OrrinISessionServerManager_var manager;
  if (SUCCEEDED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put())) && manager) {
    // The manager answers for its session: the object modeler makes the
    // session's extension, whose constructor records itself.
    OrrinIRootOccurrenceProviderSession_var created;
    manager->QueryInterface(IID_OrrinIRootOccurrenceProviderSession, created.put_void());
  }
}

OrrinERootOccurrenceProviderSession* OrrinERootOccurrenceProviderSession::GetInstance() {
  if (_singleton) return _singleton;
  CreateSessionInstance();
  return _singleton;
}

HRESULT OrrinERootOccurrenceProviderSession::ChangeComponentState(int newState) {
  if (newState == QORComponentStateInService && _singleton == nullptr) CreateSessionInstance();
  return OrrinIRootOccurrenceProviderSession::ChangeComponentState(newState);
}

HRESULT OrrinERootOccurrenceProviderSession::GetLists(QORListValQORBaseUnknown_var& rootReferences,
                                                      QORListValQORBaseUnknown_var& rootOccurrences) {
  try {
    QORListValQORBaseUnknown_var references = _rootReferences;
    QORListValQORBaseUnknown_var occurrences = _rootOccurrences;
    rootReferences.swap(references);
    rootOccurrences.swap(occurrences);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT OrrinERootOccurrenceProviderSession::SetLists(const QORListValQORBaseUnknown_var& rootReferences,
                                                      const QORListValQORBaseUnknown_var& rootOccurrences) {
  try {
    QORListValQORBaseUnknown_var references = rootReferences;
    QORListValQORBaseUnknown_var occurrences = rootOccurrences;
    _rootReferences.swap(references);
    _rootOccurrences.swap(occurrences);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
