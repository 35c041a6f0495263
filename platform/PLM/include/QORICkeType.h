// The type of a knowledge value: which basic kind it is, and, through its
// meta type, which named types it is a kind of (an enumeration type is a
// kind of its super enumerations, such as "OskDicEnum").
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORString.h"

QOR_PLM_API extern const IID IID_QORICkeType;

class QOR_PLM_API QORICkeType : public QORBaseUnknown {
 public:
  // "Real", "Boolean", "Integer", "String", or the enumeration type's name.
  virtual QORString Name() = 0;
  virtual bool IsaReal() = 0;
  virtual bool IsaBoolean() = 0;
  virtual bool IsaInteger() = 0;
  virtual bool IsaString() = 0;
  // Whether the meta type of this type is typeName or derives from it. The
  // basic kinds are kinds of their own names only.
  virtual bool IsaKindOf(const char* typeName) = 0;

 protected:
  ~QORICkeType() override = default;
};

QOR_DECLARE_VAR(QORICkeType);
