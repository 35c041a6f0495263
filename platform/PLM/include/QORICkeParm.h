// A knowledge parameter: a value that knows its type.
#pragma once

#include "QORICkeInst.h"
#include "QORICkeType.h"

QOR_PLM_API extern const IID IID_QORICkeParm;

class QOR_PLM_API QORICkeParm : public QORICkeInst {
 public:
  // The value's type (reference for the caller). S_OK.
  virtual HRESULT GetType(QORICkeType*& type) = 0;

 protected:
  ~QORICkeParm() override = default;
};

QOR_DECLARE_VAR(QORICkeParm);
