// One element suggested for a selection: what a modeler tells about a path.
#pragma once

#include <cstdint>
#include <vector>

#include "JSONStreams.h"
#include "QORString.h"

struct LumoCSGenUXElementInfo {
  std::vector<QORUnicodeString> names;     // display names of the element
  QORUnicodeString icon;                   // icon name
  JSON::JOStream pathElement;              // JSON description of the element's path
  bool isFeature = false;                  // the element is a feature
  std::vector<int32_t> subElementIndexes;  // indexes of sub-elements
};
