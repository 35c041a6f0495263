#include "QORVisTriangleAdjacency.h"

#include <unordered_map>

#include "QORVisMeshServices.h"

HRESULT QORVisTriangleAdjacency::Build(const QOR3DFaceGP* face) {
  int count = 0;
  std::vector<int> offsets;
  RETURN_IF_FAILED(QORVisMeshServices::TransformFaceIntoSimpleTriangles(face, count, offsets));
  // A triangle that repeats a vertex has no surface: linked through its
  // edges it would tie together pieces that share nothing, and the
  // flattening would place them freely, far apart.
  std::vector<int> triangles;
  triangles.reserve(offsets.size());
  for (int t = 0; t < count; ++t) {
    const int a = offsets[3 * t] / 3, b = offsets[3 * t + 1] / 3, c = offsets[3 * t + 2] / 3;
    if (a == b || b == c || c == a) continue;
    triangles.insert(triangles.end(), {a, b, c});
  }
  // Each edge is linked to the next triangle in order that has it, in
  // either direction; an edge map finds it at once instead of searching
  // every later triangle.
  const size_t slots = triangles.size();
  std::vector<int> neighbours(slots, -1);
  std::unordered_map<uint64_t, size_t> open;
  open.reserve(slots);
  for (size_t slot = 0; slot < slots; ++slot) {
    const size_t t = slot / 3;
    const int a = triangles[slot], b = triangles[3 * t + (slot % 3 + 1) % 3];
    const uint64_t key = uint64_t(uint32_t(a < b ? a : b)) << 32 | uint32_t(a < b ? b : a);
    auto [it, inserted] = open.try_emplace(key, slot);
    if (inserted) continue;
    neighbours[it->second] = static_cast<int>(t);
    neighbours[slot] = static_cast<int>(it->second / 3);
    open.erase(it);
  }
  triangles_.swap(triangles);
  neighbours_.swap(neighbours);
  return S_OK;
}
