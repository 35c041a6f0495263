// Reorder of the children of a product (its instances or its representation
// instances) in the session, made persistent unless the request says
// otherwise.
//
// The request is a JSON object: "bOnlyInSession" (boolean), "type"
// ("instance", the default, or "repInstance"), "method" ("stringAttribute",
// "dateAttribute", "displayName" or "manual") and "methodArgs" (the method's
// "mode", "attribute" and "bOnReference", or the 0-based "positions").
// Every failure is a code; nothing is collected or logged.
#pragma once

#include "OrrinEngCoreModelServerExport.h"
#include "QORBaseUnknown.h"
#include "QORString.h"

class QORPathElement;

class ORRIN_ENG_API OrrinEngReorderServices {
 public:
  virtual ~OrrinEngReorderServices();

  // Reorders the children of the path's leaf object. E_FAIL for a null path
  // or one without leaf; otherwise as below.
  static HRESULT Reorder(const QORPathElement* owner, const QORUnicodeString& request);
  // E_FAIL for a null owner, a request that is no JSON object, an owner that
  // cannot be reordered, and positions that do not give one per child
  // (nothing changed then). Otherwise the in-session reorder's code, replaced
  // by the persistence's unless "bOnlyInSession"; after a success, an owner
  // that is an occurrence is synchronised and that code is the result.
  static HRESULT Reorder(QORBaseUnknown* owner, const QORUnicodeString& request);

 private:
  OrrinEngReorderServices();
};
