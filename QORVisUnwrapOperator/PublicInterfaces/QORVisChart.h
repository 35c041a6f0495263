// A flat chart of texture space: its vertices' chart coordinates inside a
// width by height box (height never below width), and the offset at which a
// packer placed the box.
#pragma once

#include "QORTypes.h"
#include "QORVisUnwrapOperatorExport.h"

class QOR_VIS_UNWRAP_API QORVisChart {
 public:
  virtual ~QORVisChart();
  virtual float GetWidth() = 0;
  virtual float GetHeight() = 0;
  virtual float GetArea() = 0;
  virtual int GetNbVertices() = 0;
  // E_UNEXPECTED without coordinates, E_INVALIDARG for an index outside the
  // vertices (u and v untouched on failure).
  virtual HRESULT GetVertexUV(int index, double& u, double& v) = 0;
  // E_INVALIDARG for a negative coordinate (the offset unchanged).
  virtual HRESULT SetOffset(float x, float y) = 0;
  virtual HRESULT GetOffset(float& x, float& y) = 0;
  // Writes three floats per vertex as the texture coordinates of what the
  // chart was made from; the caller keeps the buffer.
  virtual HRESULT ApplyTextureCoordinates(float* coordinates) = 0;
};
