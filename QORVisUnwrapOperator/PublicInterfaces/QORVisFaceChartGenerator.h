// The default generator: one face chart per graphic primitive.
#pragma once

#include "QORVisChartGenerator.h"
#include "QORVisUnwrapOperatorExport.h"

class QOR_VIS_UNWRAP_API QORVisFaceChartGenerator : public QORVisChartGenerator {
 public:
  QORVisFaceChartGenerator() = default;
  ~QORVisFaceChartGenerator() override;
  // E_INVALIDARG for a surfacic representation out of edit mode or a
  // representation that is neither surfacic nor custom; E_OUTOFMEMORY.
  HRESULT Generate(const QORListPtrQOR3DRep& reps, QORVisChartCollection& collection) override;
};
