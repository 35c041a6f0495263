// The triangles of a face primitive and, for each, the triangle across each
// of its edges (0-1, 1-2, 2-0): -1 for none. Triangles that repeat a vertex
// are left out.
#pragma once

#include <cstdint>
#include <vector>

#include "QORGraphicPrimitive.h"
#include "QORTypes.h"

class QORVisTriangleAdjacency {
 public:
  // E_INVALIDARG for a null face or one whose indices leave its vertices.
  HRESULT Build(const QOR3DFaceGP* face);
  int GetNbTriangles() const { return static_cast<int>(triangles_.size() / 3); }
  const std::vector<int>& GetTriangles() const { return triangles_; }
  const std::vector<int>& GetNeighbours() const { return neighbours_; }

 private:
  std::vector<int> triangles_;
  std::vector<int> neighbours_;
};
