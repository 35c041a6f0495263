// The PLM side of a generative-UX request: the document and part container
// behind the client's context node, a feature found by its UUID in that
// container, the PLM identificator of an object and a lock test over a list
// of objects.
#pragma once

#include <cstdint>

#include "LumoCSGenUXServicesExport.h"
#include "OvnParameters.h"
#include "QORBaseUnknown.h"
#include "QORIContainer.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QOROmxSR.h"
#include "QORString.h"

class QORDocument;
class QORIAdpPLMIdentificator;

class LUMO_GENUX_SERVICES_API LumoCSGenUXPLMDataServices {
 public:
  // Bits matched against the kind of each lock (1 and 2).
  using LockUserType = uint32_t;

  // The document of the selection object read under name (an array of
  // exactly one, else a single object; a set that gives no object publishes
  // the unserialise error on parameters). S_OK and the document, which is
  // handed out without a reference of its own (it lives with its loaded
  // representation); E_FAIL otherwise, document untouched.
  static HRESULT GetCurrentDocument(const Ovn::Parameters& parameters, const QORUnicodeString& name,
                                    QORDocument*& document);
  // The part container of that document. S_OK with container set; E_FAIL
  // (container null) without document or container.
  static HRESULT GetActiveContainer(const Ovn::Parameters& parameters, const QORUnicodeString& name,
                                    QORIContainer_var& container);
  // The part container of document with a reference for the caller, or null.
  static QORBaseUnknown* GetPartContainer(const QOROmxSR<QORDocument>& document);
  // The object of that UUID in the part container of "CurrentContextNode";
  // a null handle when any step fails.
  static QORBaseUnknown_var GetFeatureFromUuid(Ovn::Parameters& parameters, const QORUnicodeString& uuid);
  // The PLM identificator of object, with a reference for the caller.
  // E_FAIL for a null object or one without identificator (out null).
  static HRESULT GetIdentificator(const QORBaseUnknown_var& object, QORIAdpPLMIdentificator*& identificator);
  // Sets locked to true when one of objects carries a lock whose kind
  // matches userType (kind 1 with bit 1, kind 2 with bit 2); never resets
  // it. E_FAIL for an empty list; the code of the last object's identificator
  // lookup when it failed; else the code of the lock query.
  static HRESULT AreObjectsLocked(const QORListValQORBaseUnknown_var& objects, LockUserType userType,
                                  bool& locked);

 private:
  LumoCSGenUXPLMDataServices() = delete;
};
