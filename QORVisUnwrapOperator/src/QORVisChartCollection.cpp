#include "QORVisChartCollection.h"

namespace {
// Tallest first; heights less than 1 apart compare equal. The difference is
// compared, never converted: beyond the range of int that would be
// undefined, and NaN would compare as anything.
int CompareHeights(void* a, void* b) {
  const float difference =
      static_cast<QORVisChart*>(b)->GetHeight() - static_cast<QORVisChart*>(a)->GetHeight();
  if (difference >= 1) return 1;
  if (difference <= -1) return -1;
  return 0;
}
}  // namespace

QORVisChartCollection::~QORVisChartCollection() { Empty(); }

int QORVisChartCollection::Append(QORVisChart* chart) {
  if (!chart) return -1;
  const int result = charts_.Append(chart);
  if (result == 1) {
    totalArea_ += chart->GetArea();
    sorted_ = false;
  }
  return result;
}

QORVisChart* QORVisChartCollection::operator[](int index) const {
  return static_cast<QORVisChart*>(charts_[index + 1]);
}

void QORVisChartCollection::SortChartsByHeight() {
  if (sorted_) return;
  if (charts_.Size() > 1) charts_.QuickSort(CompareHeights);
  sorted_ = true;
}

void QORVisChartCollection::Empty() {
  for (int i = 1; i <= charts_.Size(); ++i) delete static_cast<QORVisChart*>(charts_[i]);
  charts_.RemoveAll();
  totalArea_ = 0;
  sorted_ = false;
}
