// Something that can be placed: an instance answers it.
#pragma once

#include "QORBaseUnknown.h"
#include "QORMathTransformation.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIMovable;

class QOR_PLM_API QORIMovable : public QORBaseUnknown {
 public:
  // Sets its position relative to its owner. The instance's codes
  // (QORIPLMNavInstance::SetPosition).
  virtual HRESULT SetAbsPosition(const QORMathTransformation& position) = 0;

 protected:
  ~QORIMovable() override = default;
};

QOR_DECLARE_VAR(QORIMovable);
