// The charts of one unwrap: it owns them, keeps their total area and can
// order them tallest first.
#pragma once

#include "QORRawCollPV.h"
#include "QORVisChart.h"
#include "QORVisUnwrapOperatorExport.h"

class QOR_VIS_UNWRAP_API QORVisChartCollection {
 public:
  QORVisChartCollection() = default;
  ~QORVisChartCollection();
  QORVisChartCollection(const QORVisChartCollection&) = delete;
  QORVisChartCollection& operator=(const QORVisChartCollection&) = delete;

  // -1 for a null chart; otherwise the list's answer (1 appended and now
  // owned by the collection; 0 when memory ran out and the caller keeps it).
  int Append(QORVisChart* chart);
  // The chart at index (0 = first), still owned; null outside the range.
  QORVisChart* operator[](int index) const;
  int Size() const { return charts_.Size(); }
  float GetTotalArea() const { return totalArea_; }
  // Tallest first; heights within 1 of each other keep their order.
  void SortChartsByHeight();
  // Deletes every chart.
  void Empty();

 private:
  QORRawCollPV charts_;
  float totalArea_ = 0;
  bool sorted_ = false;
};
