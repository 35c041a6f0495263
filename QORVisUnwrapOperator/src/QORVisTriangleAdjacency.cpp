#include "QORVisTriangleAdjacency.h"

#include "QORVisMeshServices.h"

HRESULT QORVisTriangleAdjacency::Build(const QOR3DFaceGP* face) {
  int count = 0;
  std::vector<int> offsets;
  RETURN_IF_FAILED(QORVisMeshServices::TransformFaceIntoSimpleTriangles(face, count, offsets));
  for (int& offset : offsets) offset /= 3;
  std::vector<int> neighbours(offsets.size(), -2);
  for (int t = 0; t < count; ++t) {
    for (int e = 0; e < 3; ++e) {
      if (neighbours[3 * t + e] != -2) continue;
      const int a = offsets[3 * t + e], b = offsets[3 * t + (e + 1) % 3];
      int found = -1;
      for (int other = t + 1; other < count && found < 0; ++other) {
        for (int f = 0; f < 3; ++f) {
          const int c = offsets[3 * other + f], d = offsets[3 * other + (f + 1) % 3];
          if ((a == c && b == d) || (a == d && b == c)) {
            neighbours[3 * other + f] = t;
            found = other;
            break;
          }
        }
      }
      neighbours[3 * t + e] = found;
    }
  }
  triangles_.swap(offsets);
  neighbours_.swap(neighbours);
  return S_OK;
}
