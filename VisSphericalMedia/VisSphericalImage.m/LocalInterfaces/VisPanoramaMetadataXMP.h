// The XMP record of the panorama files.
#pragma once

#include "QORMMMetadataXMP.h"

class VisPanoramaMetadataXMP : public QORMMMetadataXMP {
 public:
  using QORMMMetadataXMP::QORMMMetadataXMP;

 protected:
  ~VisPanoramaMetadataXMP() override;
};
