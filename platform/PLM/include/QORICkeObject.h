// A knowledge object: an object whose knowledge attributes are written by
// name. The PLM components answer it.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORPLMStoreRows.h"
#include "QORString.h"

QOR_PLM_API extern const IID IID_QORICkeObject;

class QOR_PLM_API QORICkeObject : public QORBaseUnknown {
 public:
  // Writes an attribute of the object's knowledge type (or its super types).
  // A text also sets an enumeration attribute to the value of that name; an
  // integer sets a real attribute. S_OK; QOR_PLM_E_NOT_FOUND for an
  // attribute the type does not have; E_INVALIDARG for a value of another
  // kind, a name that is not one of the enumeration's values, or a real that
  // is not finite; E_FAIL for a removed object. The object is unchanged on
  // failure.
  virtual HRESULT SetValue(const QORString& attribute, const QORPLMValue& value) = 0;

 protected:
  ~QORICkeObject() override = default;
};

QOR_DECLARE_VAR(QORICkeObject);
