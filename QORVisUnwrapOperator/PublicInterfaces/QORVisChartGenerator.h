// Makes the charts of a list of representations.
#pragma once

#include "QOR3DRep.h"
#include "QORTypes.h"
#include "QORVisChartCollection.h"
#include "QORVisUnwrapOperatorExport.h"

class QOR_VIS_UNWRAP_API QORVisChartGenerator {
 public:
  virtual ~QORVisChartGenerator();
  // Appends the charts of reps (up to the first null entry) to collection;
  // on failure the collection is emptied.
  virtual HRESULT Generate(const QORListPtrQOR3DRep& reps, QORVisChartCollection& collection) = 0;
};
