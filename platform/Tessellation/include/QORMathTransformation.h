// A rigid transformation of the mathematics (rotation and translation).
#pragma once

#include <array>

#include "QORMathAxis.h"
#include "QORTessellationExport.h"

class QOR_TESS_API QORMathTransformation {
 public:
  using Coordinates = std::array<double, 3>;
  // The identity.
  QORMathTransformation();
  // The change from the absolute coordinates into those of target: a point
  // transformed gives its coordinates along target's directions. Invalid
  // (and the identity) when target is invalid.
  explicit QORMathTransformation(const QORMathAxis& target);

  bool IsValid() const { return valid_; }
  Coordinates Apply(const Coordinates& point) const;

 private:
  double matrix_[3][4];
  bool valid_ = true;
};
