// A selected piece of a body's topology (B-rep element): the cell it
// designates, when it designates one, and the body it lies in.
#pragma once

#include "QORBaseUnknown.h"
#include "QORBody.h"
#include "QORCell.h"
#include "QORGeometryExport.h"

QOR_GEOMETRY_API extern const IID IID_QORIBRepAccess;

class QOR_GEOMETRY_API QORIBRepAccess : public QORBaseUnknown {
 public:
  // The designated cell with a reference for the caller; null when the
  // element designates a body as a whole.
  virtual QORCell_var GetSelectingCell() = 0;
  // The body the element lies in; null when it is gone.
  virtual QORBody_var GetBody() = 0;

 protected:
  ~QORIBRepAccess() override = default;
};

QOR_DECLARE_VAR(QORIBRepAccess);
