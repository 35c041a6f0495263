// A PLM component loaded in the session: a reference, an instance, a
// representation reference or a representation instance. Its late type is
// the one its store row names, so extensions declared on that late type
// answer for it. Its object id (QORIObjectIdentity) is its physical id text.
//
// Changes are kept in memory until a save (QORPLMProtectedSaver): the first
// change of a loaded object makes it Modified; objects made in the session
// are New; a removed instance is Removed and no longer listed by its owner.
// A removed object refuses every change (E_FAIL).
#pragma once

#include <cstdint>

#include "QORIAdpPLMIdentificator.h"
#include "QORIObjectIdentity.h"
#include "QORPLMExport.h"
#include "QORPLMStoreRows.h"
#include "QORString.h"

QOR_PLM_API extern const IID IID_QORIPLMComponent;

enum class QORPLMComponentState : int32_t {
  Unchanged = 0,
  New = 1,
  Modified = 2,
  Removed = 3,
};

class QOR_PLM_API QORIPLMComponent : public QORIObjectIdentity {
 public:
  // Its identifier, with a reference for the caller. S_OK.
  virtual HRESULT GetAdpID(QORIAdpPLMIdentificator*& identifier) = 0;
  virtual QORPLMPhysicalId GetPhysicalId() = 0;
  virtual QORPLMComponentKind GetComponentKind() = 0;
  virtual QORPLMComponentState GetState() = 0;
  // The knowledge type's name.
  virtual QORString GetKnowledgeType() = 0;
  virtual QORUnicodeString GetDisplayName() = 0;
  // S_OK; E_FAIL for a removed object.
  virtual HRESULT SetDisplayName(const QORUnicodeString& name) = 0;
  // The revision loaded from the store; 0 for an object not saved yet.
  virtual int64_t GetLoadedRevision() = 0;

  // Knowledge attributes. GetAttribute: S_OK and the value held (loaded or
  // set); S_FALSE (value untouched) for an attribute of the knowledge type or
  // its super types that has no value; QOR_PLM_E_NOT_FOUND otherwise.
  // SetAttribute writes only attributes of the type or its super types: S_OK
  // (the object becomes Modified); QOR_PLM_E_NOT_FOUND for another name;
  // E_INVALIDARG for a value of another kind (an integer is taken for a real
  // attribute), an enumeration value that is not one of its type's, or a
  // real that is not finite; E_FAIL for a removed object; the store's code
  // when the type cannot be read. The object is unchanged on failure.
  virtual HRESULT GetAttribute(const QORString& name, QORPLMValue& value) = 0;
  virtual HRESULT SetAttribute(const QORString& name, const QORPLMValue& value) = 0;

 protected:
  ~QORIPLMComponent() override = default;
};

QOR_DECLARE_VAR(QORIPLMComponent);
