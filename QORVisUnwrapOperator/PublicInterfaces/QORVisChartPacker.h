// Places the charts of a collection in one square and gives their vertices
// texture coordinates in it.
#pragma once

#include "QORTypes.h"
#include "QORVisChartCollection.h"
#include "QORVisUnwrapOperatorExport.h"

class QOR_VIS_UNWRAP_API QORVisChartPacker {
 public:
  virtual ~QORVisChartPacker();
  // The packer only points to the collection.
  virtual HRESULT SetChartCollection(QORVisChartCollection* collection) = 0;
  virtual HRESULT SetSpacing(float spacing) = 0;
  virtual HRESULT SetSquareRatio(float ratio) = 0;
  virtual float GetSquareRatio() = 0;
  // S_OK when the charts fit in the square, S_FALSE when it had to grow.
  virtual HRESULT Pack() = 0;
  virtual float GetPackingEfficiency() = 0;
  virtual HRESULT SetGlobalTextureCoordinatesOnCharts() = 0;
};
