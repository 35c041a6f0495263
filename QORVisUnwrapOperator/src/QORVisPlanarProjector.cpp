#include "QORVisPlanarProjector.h"

#include <cmath>
#include <new>

#include "QORMathAxis.h"
#include "QORMathTransformation.h"

namespace {
using Coordinates = QORMathAxis::Coordinates;

double Length(const Coordinates& c) { return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]); }
Coordinates Cross(const Coordinates& a, const Coordinates& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A direction perpendicular to n, picked by n's largest signed component.
// For a normal along a negative axis that pick is the null vector (the
// other two components tie at 0), so the longer of the other candidates is
// taken instead.
Coordinates Perpendicular(const Coordinates& n) {
  const Coordinates aroundZ{n[1], -n[0], 0};
  const Coordinates aroundX{0, -n[2], n[1]};
  Coordinates u;
  if (n[0] > n[1] && n[0] > n[2])
    u = aroundZ;
  else if (n[1] > n[0] && n[1] > n[2])
    u = {-n[1], n[0], 0};
  else
    u = aroundX;
  if (Length(u) > 1e-6) return u;
  return Length(aroundZ) >= Length(aroundX) ? aroundZ : aroundX;
}
}  // namespace

bool QORVisPlanarProjector::Project(const QOR3DFaceGP& face) {
  const std::vector<float>& vertices = face.GetVertices();
  const size_t count = vertices.size() / 3;
  if (count == 0) return false;

  Coordinates normal{0, 0, 0};
  if (auto* planar = dynamic_cast<const QOR3DPlanarFaceGP*>(&face)) {
    normal = {planar->GetNormal()[0], planar->GetNormal()[1], planar->GetNormal()[2]};
  } else {
    const std::vector<float>& normals = face.GetNormals();
    for (size_t i = 0; i + 2 < normals.size(); i += 3)
      for (int k = 0; k < 3; ++k) normal[k] += normals[i + k];
  }
  const double length = Length(normal);
  if (!(length > 0) || !std::isfinite(length)) return false;
  for (double& c : normal) c /= length;

  const Coordinates u = Perpendicular(normal);
  const Coordinates v = Cross(u, normal);
  const QORMathAxis axis({vertices[0], vertices[1], vertices[2]}, v, u, normal);
  QORMathTransformation toPlane;
  if (!axis.GetTransformationInto(toPlane)) return false;

  std::vector<float> xy;
  try {
    xy.resize(2 * count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (size_t i = 0; i < count; ++i) {
    const QORMathPoint local =
        toPlane * QORMathPoint(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
    const float x = static_cast<float>(local.GetX()), y = static_cast<float>(local.GetY());
    xy[2 * i] = x;
    xy[2 * i + 1] = y;
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  const float extentX = maxX - minX, extentY = maxY - minY;
  swapped_ = !(extentY > extentX);
  if (swapped_) {
    for (size_t i = 0; i < count; ++i) std::swap(xy[2 * i], xy[2 * i + 1]);
    width_ = extentY, height_ = extentX, minU_ = minY, minV_ = minX;
  } else {
    width_ = extentX, height_ = extentY, minU_ = minX, minV_ = minY;
  }
  coordinates_.swap(xy);
  return true;
}
