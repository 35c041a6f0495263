#include "QORVisChartExtent.h"

#include <algorithm>
#include <cfloat>

namespace qorunwrap {

bool SpacingSwallowsCharts(const QORVisChartCollection& collection, float spacing) {
  float largest = 0;
  for (int i = 0; i < collection.Size(); ++i) {
    QORVisChart* chart = collection[i];
    if (!chart || chart->GetNbVertices() == 0) continue;
    largest = std::max({largest, chart->GetWidth(), chart->GetHeight()});
  }
  // The square is at least one spacing wide, so a chart spans at most
  // largest / spacing of it.
  return largest > 0 && static_cast<double>(largest) < static_cast<double>(spacing) * FLT_EPSILON;
}

}  // namespace qorunwrap
