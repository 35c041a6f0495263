#include "QORVisFaceChart.h"

#include <new>
#include <vector>

#include "QOR3DFaceGPEditHelper.h"
#include "QORCheck.h"
#include "QORParamOperator.h"
#include "QORVisPlanarProjector.h"
#include "QORVisTriangleAdjacency.h"

QORVisFaceChart::QORVisFaceChart(QORGraphicPrimitive* primitive, QOR3DRep* rep) : rep_(rep) {
  face_ = dynamic_cast<QOR3DFaceGP*>(primitive);
  if (!face_) return;
  face_->AddRef();
  Build();
}

QORVisFaceChart::~QORVisFaceChart() {
  if (face_) face_->Release();
}

void QORVisFaceChart::Build() {
  const int count = static_cast<int>(face_->GetVertices().size() / 3);
  if (count == 0) return;
  coordinates_.reset(new (std::nothrow) float[2 * static_cast<size_t>(count)]);
  if (!coordinates_) return;
  nbVertices_ = count;
  if (!Parameterize()) Project();
}

bool QORVisFaceChart::Parameterize() {
  QORVisTriangleAdjacency adjacency;
  if (FAILED(adjacency.Build(face_))) return false;
  std::vector<double> vertices;
  try {
    vertices.assign(face_->GetVertices().begin(), face_->GetVertices().end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  QORParamOperator parameterization(adjacency.GetTriangles().data(), adjacency.GetNeighbours().data(),
                                    vertices.data(), adjacency.GetNbTriangles(), nbVertices_, 1);
  if (parameterization.Run(nullptr) != 0) return false;
  double uMin, vMin, uMax, vMax;
  parameterization.GetUVLimits(uMin, vMin, uMax, vMax);
  swapped_ = uMax - uMin > vMax - vMin;
  if (swapped_) {
    width_ = static_cast<float>(vMax - vMin), height_ = static_cast<float>(uMax - uMin);
    originU_ = static_cast<float>(vMin), originV_ = static_cast<float>(uMin);
  } else {
    width_ = static_cast<float>(uMax - uMin), height_ = static_cast<float>(vMax - vMin);
    originU_ = static_cast<float>(uMin), originV_ = static_cast<float>(vMin);
  }
  area_ = static_cast<float>((uMax - uMin) * (vMax - vMin));
  for (int i = 0; i < nbVertices_; ++i) {
    double u = 0, v = 0;
    parameterization.GetUVforVertex(i, u, v);
    const double first = swapped_ ? v : u, second = swapped_ ? u : v;
    coordinates_[2 * i] = static_cast<float>(first) - originU_;
    coordinates_[2 * i + 1] = static_cast<float>(second) - originV_;
  }
  return true;
}

void QORVisFaceChart::Project() {
  QORVisPlanarProjector projector;
  if (!projector.Project(*face_)) {
    // No plane to project on: the chart keeps no vertices, so packing skips
    // it and writing texture coordinates stops at it.
    coordinates_.reset();
    nbVertices_ = 0;
    return;
  }
  width_ = projector.GetWidth();
  height_ = projector.GetHeight();
  area_ = width_ * height_;
  swapped_ = projector.IsSwapped();
  originU_ = projector.GetMinU();
  originV_ = projector.GetMinV();
  const std::vector<float>& xy = projector.GetCoordinates();
  for (int i = 0; i < nbVertices_; ++i) {
    coordinates_[2 * i] = xy[2 * i] - originU_;
    coordinates_[2 * i + 1] = xy[2 * i + 1] - originV_;
  }
}

HRESULT QORVisFaceChart::GetVertexUV(int index, double& u, double& v) {
  if (!coordinates_) return E_UNEXPECTED;
  if (index < 0 || index >= nbVertices_) return E_INVALIDARG;
  u = coordinates_[2 * index];
  v = coordinates_[2 * index + 1];
  return S_OK;
}

HRESULT QORVisFaceChart::SetOffset(float x, float y) {
  if (x < 0 || y < 0) {
    Check_TRUE_Failed__("x >= 0 && y >= 0", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  offsetX_ = x;
  offsetY_ = y;
  return S_OK;
}

HRESULT QORVisFaceChart::GetOffset(float& x, float& y) {
  x = offsetX_;
  y = offsetY_;
  return S_OK;
}

HRESULT QORVisFaceChart::ApplyTextureCoordinates(float* coordinates) {
  if (!face_) return E_UNEXPECTED;
  if (!coordinates) {
    Check_Pointer_Failed__("coordinates", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  QOR3DFaceGPEditHelper editor;
  RETURN_IF_FAILED(editor.Reset(face_, rep_));
  return editor.SetTextureCoordinates(coordinates, 3);
}
