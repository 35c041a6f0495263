/*
 * Leads from a request parameter to the part behind it: the named selection gives a path element,
 * the path a document, the document its feature container, and the container's UUID manager a
 * feature. GetFeatureFromUuid runs that whole chain through GetActiveContainer and
 * GetCurrentDocument. Along it, null pointers rather than return codes decide whether a step
 * succeeded. Separately, the lock check turns objects into PLM identificators and asks the lock
 * services about them in one call. No state is kept between calls.
 */
#include "LumoCSGenUXPLMDataServices.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "OrrinEngDocumentServices.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "QORAdpLockServices.h"
#include "QORDocument.h"
#include "QORIAdpPLMIdentificator.h"
#include "QORIPLMComponent.h"
#include "QORIUUIDManager.h"
#include "QORPathElement.h"
#include "QORUuid.h"

namespace {

// The part's feature container among a document's applicative containers.
const QORUnicodeString kPartContainerName("QORPrtCont");

}  // namespace

// document is not cleared here and stays as it was when no path element is found, so a caller that
// tests the pointer must set it to null first, as GetActiveContainer does.
HRESULT LumoCSGenUXPLMDataServices::GetCurrentDocument(const Ovn::Parameters& parameters,
                                                       const QORUnicodeString& name, QORDocument*& document) {
  HRESULT hr = E_FAIL;
  const std::string key = name.ConvertToChar();
  std::vector<std::unique_ptr<OvnSelectionObject>> selections;
  {
    // The raw pointers pass to unique_ptrs at once, so the selections are deleted on return even
    // when their number makes them unusable.
    std::vector<OvnSelectionObject*> read;
    OrrinTypedObjectServices::ReadObjectArray(parameters, key.c_str(), OvnSelectionObject::_Type, read);
    for (OvnSelectionObject* object : read) selections.emplace_back(object);
  }
  // Exactly one selection is accepted: with none, or with two, the pointer is null and the
  // parameter is read again as a single object.
  OvnSelectionObject* selection = selections.size() == 1 ? selections.front().get() : nullptr;
  if (!selection) {
    // A context node that is there but gives no selection is reported on the
    // request, whether its entry or its unserialiser failed.
    OvnSelectionObject* single = nullptr;
    Ovn::Parameters nested = parameters.CreateEmptyParameters();
    if (SUCCEEDED(parameters.ReadParameters(key.c_str(), OvnSelectionObject::_Type, nested))) {
      const Ovn::UnserializeFunction unserialize = Ovn::Parameters::GetUnserializeFunction(
          nested, OvnSelectionObject::_Type, typeid(OvnSelectionObject));
      if (unserialize) single = static_cast<OvnSelectionObject*>(unserialize(nested));
    }
    if (single) {
      selections.emplace_back(single);
      selection = single;
    } else if (parameters.Exists(key.c_str())) {
      parameters.PublishError(QORUnicodeString(("Unserialize Error in Parameters::ReadObject() property <" +
                                                key + "> type <" + OvnSelectionObject::_Type + ">")
                                                   .c_str()));
    }
  }
  if (selection) {
    QORPathElement_var path;
    selection->GetPathElement(*path.put());
    if (path) hr = OrrinEngDocumentServices::GetDocumentFromPathElement(path.get(), document);
  }
  return hr;
}

HRESULT LumoCSGenUXPLMDataServices::GetActiveContainer(const Ovn::Parameters& parameters,
                                                       const QORUnicodeString& name,
                                                       QORIContainer_var& container) {
  container = nullptr;
  QORDocument* document = nullptr;
  GetCurrentDocument(parameters, name, document);
  if (!document) return E_FAIL;
  if (document->GetApplicativeContainer(kPartContainerName, IID_QORIContainer, container.put_void()) != 0 ||
      !container) {
    // Reset so that callers may test the container alone, as GetFeatureFromUuid does, and ignore
    // the code.
    container = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

QORBaseUnknown* LumoCSGenUXPLMDataServices::GetPartContainer(const QOROmxSR<QORDocument>& document) {
  if (!document) return nullptr;
  void* container = nullptr;
  if (document->GetApplicativeContainer(kPartContainerName, IID_QORIContainer, &container) != 0)
    return nullptr;
  // The void pointer was filled for IID_QORIContainer, so it must be cast to that type first; the
  // return then converts it to the base. Nothing here releases it.
  return static_cast<QORIContainer*>(container);
}

// Null stands for every failure: no part behind "CurrentContextNode", no UUID manager on its
// container, or no object with that UUID.
QORBaseUnknown_var LumoCSGenUXPLMDataServices::GetFeatureFromUuid(Ovn::Parameters& parameters,
                                                                  const QORUnicodeString& uuid) {
  QORUuid id;
  QORUuid::Parse(uuid.ConvertToChar(), id);  // a text that is no UUID stays the null one, which finds nothing
  QORIContainer_var container;
  GetActiveContainer(parameters, QORUnicodeString("CurrentContextNode"), container);
  if (!container) return nullptr;
  const QORIUUIDManager_var manager(container.get());
  if (!manager) return nullptr;
  QORBaseUnknown_var object;
  if (FAILED(manager->FindObjectFromUUID(id, -1, *object.put()))) return nullptr;
  return object;
}

// A PLM component answers with its own identificator, and its code is final even on failure; other
// objects are queried for the interface directly. The caller must release what it gets.
HRESULT LumoCSGenUXPLMDataServices::GetIdentificator(const QORBaseUnknown_var& object,
                                                     QORIAdpPLMIdentificator*& identificator) {
  identificator = nullptr;
  if (!object) return E_FAIL;
  const QORIPLMComponent_var component(object.get());
  if (component) return component->GetAdpID(identificator);
  return object->QueryInterface(IID_QORIAdpPLMIdentificator, reinterpret_cast<void**>(&identificator));
}

// locked is set to true or left alone, so the caller must start it at false. Null objects are
// skipped, but an empty list is an error.
HRESULT LumoCSGenUXPLMDataServices::AreObjectsLocked(const QORListValQORBaseUnknown_var& objects,
                                                     LockUserType userType, bool& locked) {
  if (objects.empty()) return E_FAIL;
  std::vector<QORIAdpPLMIdentificator_var> identificators;
  HRESULT hr = S_OK;
  for (const QORBaseUnknown_var& object : objects) {
    if (!object) continue;
    QORIAdpPLMIdentificator* identificator = nullptr;
    hr = GetIdentificator(object, identificator);
    if (SUCCEEDED(hr) && identificator) {
      // The smart pointer takes over the reference from GetIdentificator and keeps the
      // identificator alive while the raw pointers in asked are in use.
      identificators.emplace_back();
      identificators.back().attach(identificator);
    }
  }
  if (FAILED(hr)) return hr;

  std::vector<QORIAdpPLMIdentificator*> asked;
  for (const QORIAdpPLMIdentificator_var& identificator : identificators)
    asked.push_back(identificator.get());
  std::vector<QORAdpLockInformation*> raw;
  const HRESULT lockHr = QORAdpLockServices::IsLocked(asked, raw);
  std::vector<QOROmxSR<QORAdpLockInformation>> locks(raw.size());
  // Ownership is taken before lockHr is tested, so entries returned along with a failure are
  // released too.
  for (size_t i = 0; i < raw.size(); ++i) locks[i].attach(raw[i]);
  if (FAILED(lockHr)) return lockHr;
  for (const QOROmxSR<QORAdpLockInformation>& lock : locks) {
    if (!lock) continue;
    const int kind = lock->GetLockKind();
    // userType is a bit mask over the lock kinds: 3 accepts both kinds, while 1 ignores a lock of
    // kind 2. One match in the list is enough.
    if ((kind == 2 && (userType & 2u)) || (kind == 1 && (userType & 1u))) locked = true;
  }
  return lockHr;
}
