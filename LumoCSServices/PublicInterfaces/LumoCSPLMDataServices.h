// The PLM side of a request as this library sees it: it reads the client's
// context node but has no document access, so every lookup of a document,
// container or feature behind the node fails. Identifiers, lock tests and
// the part container of a given document work as usual.
#pragma once

#include <cstdint>

#include "LumoCSServicesExport.h"
#include "OvnParameters.h"
#include "QORBaseUnknown.h"
#include "QORDocument.h"
#include "QORIAdpPLMIdentificator.h"
#include "QORIContainer.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QOROmxSR.h"

class LUMO_CS_SERVICES_API LumoCSPLMDataServices {
 public:
  // Bit mask of lock kinds: bit 1 locks held by the connected user, bit 2
  // locks held by another user.
  using LockUserType = uint32_t;

  // Reads the selection object under name (an array of exactly one, else a
  // single object; a parameter that gives no object publishes the
  // unserialise error on parameters) and lets go of what it read. Always
  // E_FAIL; document is left null.
  static HRESULT GetCurrentDocument(const Ovn::Parameters& parameters, const QORUnicodeString& name,
                                    QORDocument*& document);
  // Asks GetCurrentDocument; always E_FAIL with container null.
  static HRESULT GetActiveContainer(const Ovn::Parameters& parameters, const QORUnicodeString& name,
                                    QORIContainer_var& container);
  // The document's part container ("QORPrtCont") with a reference for the
  // caller, or null.
  static QORBaseUnknown* GetPartContainer(const QOROmxSR<QORDocument>& document);
  // Reads the context node "CurrentContextNode" as GetCurrentDocument does;
  // always a null handle.
  static QORBaseUnknown_var GetFeatureFromUuid(Ovn::Parameters& parameters, const QORUnicodeString& uuid);
  // The PLM identifier of a component (its own) or of an object that offers
  // the identifier interface, with a reference for the caller; the code of
  // that lookup. E_FAIL (identificator null) for a null object.
  static HRESULT GetIdentificator(const QORBaseUnknown_var& object, QORIAdpPLMIdentificator*& identificator);
  // Sets locked to true when one of the objects is locked with a kind that
  // userType selects; never sets it to false. E_FAIL for an empty list; the
  // failure of the last object's identifier lookup, or of the lock query.
  static HRESULT AreObjectsLocked(const QORListValQORBaseUnknown_var& objects, LockUserType userType,
                                  bool& locked);

 private:
  LumoCSPLMDataServices() = delete;
};
