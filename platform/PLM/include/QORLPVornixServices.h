// Components of other CAD systems: a component that the store marks with an
// identifier of another CAD system stands for an object that system owns.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORString.h"

class QOR_PLM_API QORLPVornixServices {
 public:
  // S_OK and the identifier when object is a component of another CAD
  // system; S_FALSE and an empty identifier for any other PLM component.
  // E_INVALIDARG for null and E_FAIL for an object that is not a PLM
  // component, identifier untouched.
  static HRESULT GetCADIdentifier(QORBaseUnknown* object, QORUnicodeString& identifier);
  // S_OK when reference is a PLM component that the store marks as embedded
  // in another one, S_FALSE for any other component; E_INVALIDARG for null
  // and E_FAIL for an object that is not a PLM component.
  static HRESULT IsEmbeddedComponent(QORBaseUnknown* reference);

 private:
  QORLPVornixServices() = delete;
};
