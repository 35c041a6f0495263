// The session's resolution space: the table of the PLM components loaded in
// the modelling session, by physical id. A component is in it from its load
// (or creation) until it is released for the last time (for instance when a
// roots bag that held its root is emptied). Loading an id again while its
// object is in the space gives that same object.
//
// The space is an extension of the session (QORSession); reach it through
// QORPLMSpaceServices::GetResolutionSpace. Asked for
// QORIPLMSpacePersistencyIntent, it tells whether anything is to be saved.
#pragma once

#include "QORBaseUnknown.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORPLMExport.h"
#include "QORPLMPhysicalId.h"

QOR_PLM_API extern const IID IID_QORIPLMSpace;

class QOR_PLM_API QORIPLMSpace : public QORBaseUnknown {
 public:
  // The loaded component of that id, queried for iid (reference for the
  // caller). S_OK; E_FAIL when no such component is loaded; E_NOINTERFACE
  // when it does not implement iid; E_POINTER for a null out. *out is null on
  // every failure.
  virtual HRESULT GetLoadedComponent(const QORPLMPhysicalId& id, const IID& iid, void** out) = 0;
  // Appends every loaded component (removed ones included), in no set order.
  virtual HRESULT ListLoadedComponents(QORListPtrQORIPLMComponent& components) = 0;
  virtual int GetLoadedCount() = 0;

 protected:
  ~QORIPLMSpace() override = default;
};

QOR_DECLARE_VAR(QORIPLMSpace);
