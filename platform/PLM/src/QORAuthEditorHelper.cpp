/*
 * Leads from whatever the user has in hand to the instance or the reference behind it. GetInstance
 * and GetReference try the possible interfaces of the object in turn, occurrences first, and
 * follow the first one that answers; an object that already is what was asked for is given back as
 * it is. IsOnceInstanciable reads a flag from the component's row instead of navigating.
 */
#include "QORAuthEditorHelper.h"

#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORPLMComponentImpl.h"

HRESULT QORAuthEditorHelper::GetInstance(const QORBaseUnknown_var& object, QORBaseUnknown_var& instance) {
  instance = nullptr;
  if (!object) return E_FAIL;
  if (const QORIPLMNavOccurrence_var occurrence{object.get()}) {
    QORIPLMNavInstance_var found;
    // Only S_OK counts here, unlike the FAILED test used for representation occurrences: any other
    // success code also means there is no instance to give.
    if (occurrence->GetInstance(*found.put()) != S_OK || !found) return E_FAIL;
    instance = QORBaseUnknown_var(found.get());
  } else if (const QORIPLMNavRepOccurrence_var repOccurrence{object.get()}) {
    QORIPLMNavRepInstance_var found;
    if (FAILED(repOccurrence->GetRepInstance(*found.put())) || !found) return E_FAIL;
    instance = QORBaseUnknown_var(found.get());
  } else if (QORIPLMNavInstance_var(object.get()) || QORIPLMNavRepInstance_var(object.get())) {
    instance = object;
  }
  return instance ? S_OK : E_FAIL;
}

HRESULT QORAuthEditorHelper::GetReference(const QORBaseUnknown_var& object, void** reference,
                                          const IID& iid) {
  // The out pointer is nulled before anything can fail, so the caller finds null after every
  // E_FAIL.
  if (!reference) return E_POINTER;
  *reference = nullptr;
  if (!object) return E_FAIL;
  QORBaseUnknown_var found;
  if (const QORIPLMNavOccurrence_var occurrence{object.get()}) {
    QORIPLMNavReference_var held;
    if (SUCCEEDED(occurrence->GetReference(*held.put()))) found = QORBaseUnknown_var(held.get());
  } else if (const QORIPLMNavRepOccurrence_var repOccurrence{object.get()}) {
    QORIPLMNavRepReference_var held;
    if (SUCCEEDED(repOccurrence->GetRepReference(*held.put()))) found = QORBaseUnknown_var(held.get());
  } else if (const QORIPLMNavInstance_var instance{object.get()}) {
    QORIPLMNavReference_var held;
    if (SUCCEEDED(instance->GetReferenceInstanceOf(*held.put()))) found = QORBaseUnknown_var(held.get());
  } else if (const QORIPLMNavRepInstance_var repInstance{object.get()}) {
    QORIPLMNavRepReference_var held;
    if (SUCCEEDED(repInstance->GetRepReferenceInstanceOf(*held.put())))
      found = QORBaseUnknown_var(held.get());
  } else if (QORIPLMNavReference_var(object.get()) || QORIPLMNavRepReference_var(object.get())) {
    found = object;
  }
  // A failed navigation above leaves found null and ends here, as does an object of an unsupported
  // kind.
  if (!found) return E_FAIL;
  // The caller chooses the interface through iid; a reference that lacks it makes the call fail
  // with QueryInterface's own code.
  return found->QueryInterface(iid, reference);
}

// False for a null or foreign object and for any component that is not a reference or
// representation reference, whatever its row says.
bool QORAuthEditorHelper::IsOnceInstanciable(const QORBaseUnknown_var& object) {
  const QORPLMComponentCore* core = QORPLMCoreOf(object.get());
  return core &&
         (core->Kind() == QORPLMComponentKind::Reference || core->Kind() == QORPLMComponentKind::RepReference) &&
         core->Row().onceInstantiable;
}
