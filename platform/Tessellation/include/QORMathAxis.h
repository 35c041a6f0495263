// An axis system of the mathematics: an origin and three directions, the
// third one the main direction. Directions are normalised; an axis system
// whose directions are null or not independent is invalid.
#pragma once

#include <array>

#include "QORMathTransformation.h"
#include "QORTessellationExport.h"

class QOR_TESS_API QORMathAxis {
 public:
  using Coordinates = std::array<double, 3>;
  QORMathAxis(const Coordinates& origin, const Coordinates& first, const Coordinates& second,
              const Coordinates& third);

  bool IsValid() const { return valid_; }
  const Coordinates& GetOrigin() const { return origin_; }
  // The three directions, normalised (as given when the axis is invalid).
  const Coordinates& GetFirstDirection() const { return first_; }
  const Coordinates& GetSecondDirection() const { return second_; }
  const Coordinates& GetThirdDirection() const { return third_; }
  // The change from absolute coordinates into this axis system's: a point
  // transformed gives its coordinates along the three directions. false,
  // and transformation untouched, for an invalid axis.
  bool GetTransformationInto(QORMathTransformation& transformation) const;

 private:
  Coordinates origin_, first_, second_, third_;
  bool valid_ = false;
};
