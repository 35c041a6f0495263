// Topology tests on result bodies.
#pragma once

#include "QORBaseUnknown.h"
#include "QORFeatureExport.h"

class QOR_FEATURE_API QORPGMTopTools {
 public:
  // False for a null body or one without a known topology.
  static bool IsExactTopology(QORBaseUnknown* body);
  static bool IsPolyhedralTopology(QORBaseUnknown* body);

 private:
  QORPGMTopTools() = delete;
};
