// What instances are made of: a reference or a representation reference.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIPLMNavEntity;

class QOR_PLM_API QORIPLMNavEntity : public QORBaseUnknown {
 protected:
  ~QORIPLMNavEntity() override = default;
};

QOR_DECLARE_VAR(QORIPLMNavEntity);
