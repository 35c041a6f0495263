/*
 * Reads selection objects out of command parameters and answers questions about the PLM identity
 * and locks of objects. GetActiveContainer and GetFeatureFromUuid both go through
 * GetCurrentDocument, which reads the selection and its path but yields no document, so these
 * three end in failure or an empty handle. What a caller can still notice is an unserialise error
 * published on the parameters along the way. GetIdentificator supplies the identifiers that
 * AreObjectsLocked hands to the lock service in one call. GetPartContainer stands apart and works
 * on a document the caller already holds.
 */
#include "LumoCSPLMDataServices.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "OvnSelectionObject.h"
#include "QORAdpLockServices.h"
#include "QORIPLMComponent.h"
#include "QORPathElement.h"
#include "QORUuid.h"

namespace {

constexpr const char* kPartContainerName = "QORPrtCont";
constexpr const char* kContextNodeName = "CurrentContextNode";

// A new selection object from one nested set, or null when none is
// registered or it gives none.
OvnSelectionObject* Unserialize(const Ovn::Parameters& nested) {
  // The function is looked up by type name and C++ type together, and its result is cast without a
  // check below, so both arguments have to describe OvnSelectionObject. The caller owns the new
  // object; both callers put it straight into a unique_ptr.
  const Ovn::UnserializeFunction unserialize =
      Ovn::Parameters::GetUnserializeFunction(nested, OvnSelectionObject::_Type, typeid(OvnSelectionObject));
  return unserialize ? static_cast<OvnSelectionObject*>(unserialize(nested)) : nullptr;
}

// For routine ReadObject and key CurrentContextNode the text begins "Unserialize Error in
// Parameters::ReadObject() property <CurrentContextNode>". The readers below ignore the returned
// code, so publishing does not change what they return.
HRESULT PublishUnserializeError(const Ovn::Parameters& parameters, const char* routine,
                                const std::string& key) {
  return parameters.PublishError(
      QORUnicodeString((std::string("Unserialize Error in Parameters::") + routine + "() property <" + key +
                        "> type <" + OvnSelectionObject::_Type + ">")
                           .c_str()));
}

// The selection objects of an array under key, in order; an element that
// gives no object ends the read with the unserialise error.
std::vector<std::unique_ptr<OvnSelectionObject>> ReadSelectionArray(const Ovn::Parameters& parameters,
                                                                    const std::string& key) {
  std::vector<std::unique_ptr<OvnSelectionObject>> selections;
  std::vector<Ovn::Parameters*> raw;
  // A key that cannot be read as an array gives an empty list and publishes nothing, which leaves
  // the caller free to try the single form.
  if (FAILED(parameters.ReadParametersArray(key.c_str(), OvnSelectionObject::_Type, raw))) return selections;
  // Takes ownership of all the nested sets before the first is unserialised, so the break below
  // still frees those not reached.
  const std::vector<std::unique_ptr<Ovn::Parameters>> sets(raw.begin(), raw.end());
  for (const auto& set : sets) {
    std::unique_ptr<OvnSelectionObject> object(Unserialize(*set));
    if (!object) {
      // Objects read before the bad element stay in the returned list.
      PublishUnserializeError(parameters, "ReadObjectArray", key);
      break;
    }
    selections.push_back(std::move(object));
  }
  return selections;
}

// The one selection object under key, or null. A parameter that is there but
// gives no object (another kind of value, an array of several nodes, a node
// the unserialiser refuses) publishes the unserialise error.
std::unique_ptr<OvnSelectionObject> ReadSelection(const Ovn::Parameters& parameters, const std::string& key) {
  std::unique_ptr<OvnSelectionObject> object;
  Ovn::Parameters nested = parameters.CreateEmptyParameters();
  if (SUCCEEDED(parameters.ReadParameters(key.c_str(), OvnSelectionObject::_Type, nested)))
    object.reset(Unserialize(nested));
  // Exists tells a missing parameter, which stays silent, from one that is there but unusable.
  if (!object && parameters.Exists(key.c_str())) PublishUnserializeError(parameters, "ReadObject", key);
  return object;
}

}  // namespace

// Tries the array form first and uses it only when it holds exactly one object. With none, or with
// two or more, the same key is read again as a single selection.
HRESULT LumoCSPLMDataServices::GetCurrentDocument(const Ovn::Parameters& parameters,
                                                  const QORUnicodeString& name, QORDocument*& document) {
  document = nullptr;
  const std::string key = name.ConvertToChar();
  std::vector<std::unique_ptr<OvnSelectionObject>> selections = ReadSelectionArray(parameters, key);
  std::unique_ptr<OvnSelectionObject> single;
  // A borrowed pointer: the object belongs to selections or to single, and both live to the end of
  // the function.
  OvnSelectionObject* selection = selections.size() == 1 ? selections.front().get() : nullptr;
  if (!selection) {
    single = ReadSelection(parameters, key);
    selection = single.get();
  }
  if (selection) {
    QORPathElement* path = nullptr;
    // The path comes with a reference for the caller, which is given back at once because nothing
    // here keeps the path.
    if (SUCCEEDED(selection->GetPathElement(path)) && path) path->Release();
  }
  // No document access here: the path is not turned into a document.
  return E_FAIL;
}

// The container is emptied first, so a handle reused by the caller does not keep an earlier
// container after the failure. The lookup's result is not used.
HRESULT LumoCSPLMDataServices::GetActiveContainer(const Ovn::Parameters& parameters,
                                                  const QORUnicodeString& name,
                                                  QORIContainer_var& container) {
  container.reset();
  QORDocument* document = nullptr;
  GetCurrentDocument(parameters, name, document);
  return E_FAIL;
}

// Null for an empty document or a refused request. The container is returned as a raw pointer and
// not released here, so the reference that comes with it passes to the caller.
QORBaseUnknown* LumoCSPLMDataServices::GetPartContainer(const QOROmxSR<QORDocument>& document) {
  if (!document) return nullptr;
  QORIContainer* container = nullptr;
  if (FAILED(document->GetApplicativeContainer(kPartContainerName, IID_QORIContainer,
                                               reinterpret_cast<void**>(&container))))
    return nullptr;
  return container;
}

// The handle is empty whatever the text says; reading the context node can still publish an error
// on the parameters.
QORBaseUnknown_var LumoCSPLMDataServices::GetFeatureFromUuid(Ovn::Parameters& parameters,
                                                             const QORUnicodeString& uuid) {
  // The UUID is read as the full services read it, though no container here
  // can be searched with it.
  QORUuid id;
  QORUuid::Parse(uuid.ConvertToChar(), id);
  QORDocument* document = nullptr;
  GetCurrentDocument(parameters, kContextNodeName, document);
  return QORBaseUnknown_var();
}

// A PLM component is asked for its identifier directly; any other object is queried for the
// identifier interface itself. On success the caller has to release the pointer, as
// AreObjectsLocked does through its handles.
HRESULT LumoCSPLMDataServices::GetIdentificator(const QORBaseUnknown_var& object,
                                                QORIAdpPLMIdentificator*& identificator) {
  identificator = nullptr;
  if (!object) return E_FAIL;
  if (const QORIPLMComponent_var component(object.get()); component)
    return component->GetAdpID(identificator);
  return object->QueryInterface(IID_QORIAdpPLMIdentificator, reinterpret_cast<void**>(&identificator));
}

HRESULT LumoCSPLMDataServices::AreObjectsLocked(const QORListValQORBaseUnknown_var& objects,
                                                LockUserType userType, bool& locked) {
  if (objects.empty()) return E_FAIL;
  // These handles keep the identifiers alive until the function ends, while ids below carries only
  // plain pointers for the lock service.
  std::vector<QORIAdpPLMIdentificator_var> identificators;
  HRESULT hr = S_OK;
  for (const QORBaseUnknown_var& object : objects) {
    if (!object) continue;
    QORIAdpPLMIdentificator* identificator = nullptr;
    hr = GetIdentificator(object, identificator);
    if (SUCCEEDED(hr) && identificator) {
      identificators.emplace_back();
      // attach takes over the reference GetIdentificator returned; an ordinary assignment would
      // add a second one and leak the first.
      identificators.back().attach(identificator);
    }
  }
  if (FAILED(hr)) return hr;

  std::vector<QORIAdpPLMIdentificator*> ids;
  for (const QORIAdpPLMIdentificator_var& identificator : identificators) ids.push_back(identificator.get());
  std::vector<QORAdpLockInformation*> raw;
  hr = QORAdpLockServices::IsLocked(ids, raw);
  if (FAILED(hr)) return hr;
  // Each lock record gets an owner before any is examined.
  std::vector<QOROmxSR<QORAdpLockInformation>> locks(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) locks[i].attach(raw[i]);

  for (const QOROmxSR<QORAdpLockInformation>& lock : locks) {
    const int kind = lock->GetLockKind();
    // userType is a set of bits: 2 asks for locks held by others, 1 for the user's own. With 3
    // either kind counts; with 1 a lock held by someone else is passed over.
    if ((kind == QORAdpLockInformation::LockedByOther && (userType & 2u)) ||
        (kind == QORAdpLockInformation::LockedByUser && (userType & 1u)))
      locked = true;
  }
  return hr;
}
