// Mesh services of the visualization kernel.
#pragma once

#include <vector>

#include "QORGraphicPrimitive.h"
#include "QORTessellationExport.h"

class QOR_TESS_API QORVisMeshServices {
 public:
  // The face's triangles, strips and fans as simple triangles: three vertex
  // offsets (vertex index times 3) each, in that order. E_INVALIDARG for a
  // null face or an index outside the face's vertices (outputs untouched).
  static HRESULT TransformFaceIntoSimpleTriangles(const QOR3DFaceGP* face, int& nbTriangles,
                                                  std::vector<int>& offsets);

 private:
  QORVisMeshServices() = delete;
};
