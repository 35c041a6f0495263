// Creation of PLM objects in the session: new references (with the shapes
// their type aggregates), placed under an owner or not, and new instances of
// existing references. What they make is New until a save writes it.
#pragma once

#include <vector>

#include "QORICkeObject.h"
#include "QORIInstance.h"
#include "QORIType.h"
#include "QORPLMExport.h"
#include "QORString.h"

class QOR_PLM_API QORCkePLMObjectOperationsServices {
 public:
  // A new reference of type (a type of references) with the attribute
  // values of instance, its display name the instance's "V_Name" (else the
  // type's name). A type that aggregates others records its own name as the
  // reference's "V_usage". Each of aggregatedInstances (instances of
  // representation types) becomes a shape of the reference with its values.
  // Without owner, newObject is the reference; with owner (a reference, or
  // an object that stands for one) it is a new instance of it under owner.
  // refresh is accepted for the callers' sake (they pass true) and not
  // consulted; reserved must be null. newObject carries a reference for the
  // caller.
  // On failure message says why and newObject is null, or the reference
  // already made when it is the owner that refused (the caller discards
  // it): E_INVALIDARG for a null type or instance, a type of another kind,
  // an aggregated instance that is no representation type's, or an owner
  // that is no reference of the type's provider; E_FAIL when no
  // provider is connected, there is no session, or the owner is removed or
  // not editable; an attribute's code.
  static HRESULT NewPLMObject(QORIType* type, const QORICkeObject_var& owner, QORIInstance* instance,
                              QORBaseUnknown*& newObject, QORUnicodeString& message, bool refresh,
                              const std::vector<QORIInstance_var>& aggregatedInstances,
                              void* reserved = nullptr);

  // A new instance of item (a reference, or an object that stands for one)
  // under owner (the same), last among its siblings, at the identity
  // position; newInstance carries a reference for the caller. type must be
  // null and is not consulted; reserved as above. On failure newInstance is
  // null and message says why: E_INVALIDARG for a missing owner or item or
  // one that is no reference, or when owner is item or is inside it (a
  // cycle); E_FAIL when either is removed, or when the owner is not
  // editable, which also pushes an error for that code (QORError,
  // "QORPLMAccess"/"OwnerNotEditable", level 3) on the error stack.
  static HRESULT InsertExistingPLMObject(QORIType* type, const QORICkeObject_var& owner,
                                         const QORICkeObject_var& item, void* reserved,
                                         QORBaseUnknown*& newInstance, QORUnicodeString& message,
                                         bool refresh);

 private:
  QORCkePLMObjectOperationsServices() = delete;
};
