// A representation instance as the product structure removes it; the
// representation instances answer it.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIPrdRepInstance;

class QOR_PLM_API QORIPrdRepInstance : public QORBaseUnknown {
 protected:
  ~QORIPrdRepInstance() override = default;
};

QOR_DECLARE_VAR(QORIPrdRepInstance);
