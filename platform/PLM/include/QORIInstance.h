// Knowledge values and initialised instances. A value is made by the
// volatile factory (QORCkeGlobalFunctions::GetVolatileFactory) and carries
// a name; an instance is an object of a knowledge type that is initialised
// but not persisted yet: its attribute values wait for the PLM object that
// the object operations make from it (QORCkePLMObjectOperationsServices).
#pragma once

#include <vector>

#include "QORICkeObject.h"
#include "QORIType.h"
#include "QORPLMExport.h"
#include "QORPLMStoreRows.h"
#include "QORString.h"

QOR_PLM_API extern const IID IID_QORIValue;
QOR_PLM_API extern const IID IID_QORIInstance;

class QOR_PLM_API QORIValue : public QORBaseUnknown {
 public:
  // The name it was made with (a parameter's or attribute's name).
  virtual QORString Name() = 0;
  virtual QORPLMValue Value() = 0;

 protected:
  ~QORIValue() override = default;
};

QOR_DECLARE_VAR(QORIValue);

// A list of named values handed to a creation as its parameters.
using QORCkeParmList = std::vector<QORIValue_var>;

// Its attributes are written as those of a knowledge object
// (QORICkeObject::SetValue, same codes), or from a value.
class QOR_PLM_API QORIInstance : public QORICkeObject {
 public:
  // Its knowledge type (reference for the caller). S_OK.
  virtual HRESULT GetType(QORIType*& type) = 0;
  // Writes value's value as the attribute; the codes of SetValue, and
  // E_POINTER for a null value.
  virtual HRESULT SetValue(const QORString& attribute, QORIValue* value) = 0;
  using QORICkeObject::SetValue;
  // The values written, by attribute name.
  virtual const std::vector<std::pair<std::string, QORPLMValue>>& Values() = 0;

 protected:
  ~QORIInstance() override = default;
};

QOR_DECLARE_VAR(QORIInstance);

// Makes values that live only as long as their holders (reference for the
// caller). Never fails but for memory (E_OUTOFMEMORY, value null).
class QOR_PLM_API QORICkeVolatileFactory {
 public:
  virtual HRESULT CreateString(const QORString& name, const QORUnicodeString& text, QORIValue*& value) = 0;
  // An enumeration value: valueName must be one of enumType's values
  // (E_INVALIDARG, value null, otherwise or when enumType is null or no
  // enumeration).
  virtual HRESULT CreateEnumValue(QORIType* enumType, const QORString& name, const QORString& valueName,
                                  QORIValue*& value) = 0;

 protected:
  virtual ~QORICkeVolatileFactory() = default;
};
