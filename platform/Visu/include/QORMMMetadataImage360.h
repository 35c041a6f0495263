// Metadata of 360-degree images.
#pragma once

#include "QORMMMetadataPrototype.h"

class QOR_VISU_API QORMMMetadataImage360 {
 public:
  // The properties of a 360-degree image: "ProjectionType" (text) and
  // "UsePanoramaViewer" (Boolean).
  static const QORMMMetadataPrototype& GetPrototype();
};
