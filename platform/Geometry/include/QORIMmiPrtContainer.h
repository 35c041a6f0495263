// The part container seen from the geometric side: the geometric factory
// that holds the part's bodies.
#pragma once

#include "QORBaseUnknown.h"
#include "QORGeoFactory.h"
#include "QORGeometryExport.h"

QOR_GEOMETRY_API extern const IID IID_QORIMmiPrtContainer;

class QOR_GEOMETRY_API QORIMmiPrtContainer : public QORBaseUnknown {
 public:
  // The part's geometric factory with a reference for the caller; null when
  // the part has none.
  virtual QORGeoFactory_var GetGeometricContainer() = 0;

 protected:
  ~QORIMmiPrtContainer() override = default;
};

QOR_DECLARE_VAR(QORIMmiPrtContainer);
