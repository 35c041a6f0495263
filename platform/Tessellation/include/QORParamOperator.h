// Surface parameterization of a triangulated patch: a least-squares
// conformal map into the plane. Lengths keep their model scale: the longest
// boundary edge keeps its length, and a developable patch unfolds without
// stretch. The patch must be one piece, open (with a boundary) and hold at
// least one triangle of non-zero area; otherwise Run fails.
#pragma once

#include <vector>

#include "QORTessellationExport.h"

class QOR_TESS_API QORParamOperator {
 public:
  // triangles: three vertex indices each; neighbours: for each triangle the
  // triangle across its edges 0-1, 1-2 and 2-0 (-1 for none); vertices:
  // three coordinates each. Only mode 1 (conformal) exists. The arrays are
  // copied.
  QORParamOperator(const int* triangles, const int* neighbours, const double* vertices, int nbTriangles,
                   int nbVertices, int mode);

  // 0 on success; 1 for bad input, 2 for a patch that is not one open piece,
  // 3 when the solution does not settle. The argument is reserved (null).
  int Run(void* reserved);
  // The parameter box of every vertex; zeros before a successful run.
  void GetUVLimits(double& uMin, double& vMin, double& uMax, double& vMax) const;
  // The parameters of a vertex; false (u, v untouched) before a successful
  // run or for an index outside the vertices.
  bool GetUVforVertex(int index, double& u, double& v) const;

 private:
  std::vector<int> triangles_;
  std::vector<int> neighbours_;
  std::vector<double> vertices_;
  int nbTriangles_;
  int nbVertices_;
  int mode_;
  std::vector<double> uv_;
};
