// Flattens a face by projecting its vertices on its plane; the longer
// extent becomes the height.
#pragma once

#include <vector>

#include "QORGraphicPrimitive.h"

class QORVisPlanarProjector {
 public:
  // False (nothing kept) when the face has no usable normal.
  bool Project(const QOR3DFaceGP& face);
  // Two coordinates per vertex, not yet relative to the minima.
  const std::vector<float>& GetCoordinates() const { return coordinates_; }
  float GetMinU() const { return minU_; }
  float GetMinV() const { return minV_; }
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  bool IsSwapped() const { return swapped_; }

 private:
  std::vector<float> coordinates_;
  float minU_ = 0, minV_ = 0, width_ = 0, height_ = 0;
  bool swapped_ = false;
};
