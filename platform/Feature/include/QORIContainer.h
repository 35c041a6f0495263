// A container of a document: the modeler's objects that the document holds.
// A part's feature container ("QORPrtCont") answers it.
#pragma once

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"

QOR_FEATURE_API extern const IID IID_QORIContainer;

class QOR_FEATURE_API QORIContainer : public QORBaseUnknown {
 protected:
  ~QORIContainer() override = default;
};

QOR_DECLARE_VAR(QORIContainer);
