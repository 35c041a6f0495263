// The chart of one face primitive, flattened by the surface parameterization
// operator or, when that fails, by a projection on the face's plane.
#pragma once

#include <memory>

#include "QOR3DRep.h"
#include "QORGraphicPrimitive.h"
#include "QORVisChart.h"
#include "QORVisUnwrapOperatorExport.h"

class QOR_VIS_UNWRAP_API QORVisFaceChart : public QORVisChart {
 public:
  // Holds a reference on the face; rep is only pointed to and must outlive
  // the chart. Anything but a face primitive gives a chart of no vertices.
  QORVisFaceChart(QORGraphicPrimitive* primitive, QOR3DRep* rep);
  ~QORVisFaceChart() override;
  QORVisFaceChart(const QORVisFaceChart&) = delete;
  QORVisFaceChart& operator=(const QORVisFaceChart&) = delete;

  float GetWidth() override { return width_; }
  float GetHeight() override { return height_; }
  float GetArea() override { return area_; }
  int GetNbVertices() override { return nbVertices_; }
  HRESULT GetVertexUV(int index, double& u, double& v) override;
  HRESULT SetOffset(float x, float y) override;
  HRESULT GetOffset(float& x, float& y) override;
  // E_UNEXPECTED without a face, E_INVALIDARG for a null buffer; the face
  // editor's failure (read-only buffer, representation out of edit mode)
  // as it is.
  HRESULT ApplyTextureCoordinates(float* coordinates) override;

  // The face the chart was made from; null for a chart of anything else. No
  // reference is handed out: the chart holds one while it lives.
  const QOR3DFaceGP* GetFace() const { return face_; }

 private:
  void Build();
  bool Parameterize();
  void Project();

  QOR3DFaceGP* face_ = nullptr;
  QOR3DRep* rep_ = nullptr;
  std::unique_ptr<float[]> coordinates_;  // two per vertex, relative to the origin
  float originU_ = 0, originV_ = 0;
  int nbVertices_ = 0;
  float width_ = 0, height_ = 0, area_ = 0;
  bool swapped_ = false;
  float offsetX_ = 0, offsetY_ = 0;
};
