// How large the charts of a collection are beside the spacing that will be
// kept between them.
#pragma once

#include "QORVisChartCollection.h"

namespace qorunwrap {

// True when the spacing is so much larger than every chart that, once they
// are packed, each chart's texture coordinates fall within the resolution of
// a float: every vertex of a chart would land on one point. Charts of no
// vertices or of no extent do not count.
bool SpacingSwallowsCharts(const QORVisChartCollection& collection, float spacing);

}  // namespace qorunwrap
