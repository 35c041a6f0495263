// A knowledge type as the knowledge services hand it out: a type of PLM
// object defined in the connected store ("ZorpReference", "3DPart",
// "3DShape") or an enumeration type ("V_ScaleEnum"). The type dictionary
// finds types by name.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORString.h"

QOR_PLM_API extern const IID IID_QORIType;

class QOR_PLM_API QORIType : public QORBaseUnknown {
 public:
  virtual QORString Name() = 0;
  // Whether it is an enumeration type (else a type of PLM object).
  virtual bool IsEnumeration() = 0;

 protected:
  ~QORIType() override = default;
};

QOR_DECLARE_VAR(QORIType);

// The process's dictionary of knowledge types (QORGlobalFunctions::GetTypeDictionary).
class QOR_PLM_API QORITypeDictionary {
 public:
  // The type of that name in the connected store, object types first, then
  // enumerations (reference for the caller). E_FAIL (type null) when no
  // provider is connected; QOR_PLM_E_NOT_FOUND when neither kind has that
  // name; the store's code on a failed read.
  virtual HRESULT FindType(const QORString& name, QORIType*& type) = 0;

 protected:
  virtual ~QORITypeDictionary() = default;
};
