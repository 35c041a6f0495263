// A direction in single precision, as the viewers take ground axes.
#pragma once

struct QORMathDirectionf {
  float x = 0.0f;
  float y = 0.0f;
  float z = 1.0f;
  friend bool operator==(const QORMathDirectionf&, const QORMathDirectionf&) = default;
};
