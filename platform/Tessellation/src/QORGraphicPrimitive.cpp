#include "QORGraphicPrimitive.h"

#include <new>

QORGraphicPrimitive::~QORGraphicPrimitive() = default;

QOR3DFaceGP::QOR3DFaceGP(std::vector<float> vertices, std::vector<float> normals, std::vector<int> triangles)
    : vertices_(std::move(vertices)), normals_(std::move(normals)), triangles_(std::move(triangles)) {}

QOR3DFaceGP::~QOR3DFaceGP() = default;

QOR3DFaceGP* QOR3DFaceGP::Duplicate() const {
  QOR3DFaceGP* copy = new (std::nothrow) QOR3DFaceGP(vertices_, normals_, triangles_);
  if (!copy) return nullptr;
  CopyExtrasTo(*copy);
  return copy;
}

void QOR3DFaceGP::CopyExtrasTo(QOR3DFaceGP& copy) const {
  copy.strips_ = strips_;
  copy.fans_ = fans_;
  copy.texture_ = texture_;
  copy.textureDimension_ = textureDimension_;
}

QOR3DPlanarFaceGP::QOR3DPlanarFaceGP(std::vector<float> vertices, std::vector<int> triangles,
                                     const std::array<float, 3>& normal)
    : QOR3DFaceGP(std::move(vertices), {}, std::move(triangles)), normal_(normal) {}

QOR3DPlanarFaceGP::~QOR3DPlanarFaceGP() = default;

QOR3DFaceGP* QOR3DPlanarFaceGP::Duplicate() const {
  QOR3DPlanarFaceGP* copy = new (std::nothrow) QOR3DPlanarFaceGP(GetVertices(), GetTriangles(), normal_);
  if (!copy) return nullptr;
  CopyExtrasTo(*copy);
  return copy;
}
