// Shelf packer of the charts' bounding boxes: tallest first, shelves filled
// alternately left to right and right to left, in a square whose side is the
// square root of the charts' total area times the square ratio, grown when
// the charts do not fit.
#pragma once

#include <vector>

#include "QORVisChartPacker.h"
#include "QORVisUnwrapOperatorExport.h"

class QOR_VIS_UNWRAP_API QORVisBBoxChartPacker : public QORVisChartPacker {
 public:
  QORVisBBoxChartPacker() = default;
  explicit QORVisBBoxChartPacker(QORVisChartCollection* collection) : collection_(collection) {}
  ~QORVisBBoxChartPacker() override;

  HRESULT SetChartCollection(QORVisChartCollection* collection) override;
  // E_INVALIDARG for a negative, NaN or infinite spacing (unchanged).
  HRESULT SetSpacing(float spacing) override;
  // E_INVALIDARG for a ratio below 1, NaN, or so large that its square
  // overflows a float (above about 1.8e19) (unchanged).
  HRESULT SetSquareRatio(float ratio) override;
  float GetSquareRatio() override { return ratio_; }
  // E_UNEXPECTED without a collection, with a ratio below 1, a negative
  // spacing, a null chart, a spacing so large that every chart would
  // shrink to a point, a ratio that makes the square's area overflow a
  // float, or charts and spacing that could make its side overflow one (no
  // chart placed); E_FAIL for an empty collection.
  HRESULT Pack() override;
  // Total area over the square's area; 0 without a collection or a square.
  float GetPackingEfficiency() override;
  // s = (u + x offset + spacing / 2) / side, t likewise, third coordinate 0.
  // E_UNEXPECTED without a collection or a square, or at a chart of no
  // vertices (the charts before it keep what they were given). E_INVALIDARG,
  // before any chart is given coordinates, when a chart with an extent would
  // fall on one texture point, or a triangle of a face chart that has an
  // area at the chart's own resolution would have none or be turned over:
  // the square is too large beside it for a float's resolution.
  HRESULT SetGlobalTextureCoordinatesOnCharts() override;

 private:
  // The texture coordinates of chart in the packed square, three per vertex.
  HRESULT ChartTextureCoordinates(QORVisChart& chart, std::vector<float>& buffer) const;

  QORVisChartCollection* collection_ = nullptr;
  float side_ = 0;
  float ratio_ = 0;
  float spacing_ = 0;
};
