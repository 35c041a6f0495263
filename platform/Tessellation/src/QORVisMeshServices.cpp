#include "QORVisMeshServices.h"

#include <limits>
#include <new>

HRESULT QORVisMeshServices::TransformFaceIntoSimpleTriangles(const QOR3DFaceGP* face, int& nbTriangles,
                                                             std::vector<int>& offsets) {
  if (!face) return E_INVALIDARG;
  const int nbVertices = static_cast<int>(face->GetVertices().size() / 3);
  std::vector<int> result;
  bool valid = true;
  // An index is checked before it is turned into an offset: a wild one
  // would overflow the multiplication.
  auto add = [&](int a, int b, int c) {
    for (int i : {a, b, c}) {
      if (i < 0 || i >= nbVertices || i > std::numeric_limits<int>::max() / 3) {
        valid = false;
        return;
      }
      result.push_back(i * 3);
    }
  };
  try {
    const auto& triangles = face->GetTriangles();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
      add(triangles[t], triangles[t + 1], triangles[t + 2]);
    for (const auto& strip : face->GetStrips()) {
      // Every other triangle of a strip is turned back to keep one winding.
      for (size_t i = 2; i < strip.size(); ++i) {
        if (i % 2 == 0)
          add(strip[i - 2], strip[i - 1], strip[i]);
        else
          add(strip[i - 1], strip[i - 2], strip[i]);
      }
    }
    for (const auto& fan : face->GetFans())
      for (size_t i = 2; i < fan.size(); ++i) add(fan[0], fan[i - 1], fan[i]);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!valid) return E_INVALIDARG;
  nbTriangles = static_cast<int>(result.size() / 3);
  offsets.swap(result);
  return S_OK;
}
