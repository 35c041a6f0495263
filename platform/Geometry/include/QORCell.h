// Cells of a body's topology: vertices (dimension 0), edges (1), faces (2)
// and volumes (3). A cell carries its own sense; how it is used in a domain
// is the domain's business (QORDomain). Cells are reference counted and keep
// what they describe alive on their own, so a cell stays valid after its
// body is gone.
#pragma once

#include <memory>

#include "QORBaseUnknown.h"
#include "QORGeometricParameters.h"
#include "QORGeometry.h"
#include "QORGeometryExport.h"
#include "QORMathPoint.h"

QOR_GEOMETRY_API extern const IID IID_QORCell;
QOR_GEOMETRY_API extern const IID IID_QORVertex;
QOR_GEOMETRY_API extern const IID IID_QOREdge;
QOR_GEOMETRY_API extern const IID IID_QORFace;
QOR_GEOMETRY_API extern const IID IID_QORVolume;

struct QORCellImpl;

class QOR_GEOMETRY_API QORCell : public QORBaseUnknown {
 public:
  int GetDimension() const;
  // The cell's tag, unique among the cells of its body (from 1).
  int GetPersistentTag() const;
  // The geometry the cell lies on, with a reference for the caller, and its
  // orientation relative to the cell (1, -1, or 2 when unknown); null for a
  // volume or a degenerate edge (orientation untouched then).
  QORGeometry_var GetGeometry(short* orientation = nullptr) const;
  // One point of the cell: the vertex point, the middle of an edge or face,
  // a corner of a volume. E_FAIL (point untouched) when it has none.
  HRESULT GetPoint(QORMathPoint& point) const;
  // Whether other is this same cell (of the same body), however it was got.
  bool IsSame(const QORCell* other) const;
  // The modeler's own description; for the modeler's own code.
  QORCellImpl& Impl() const { return *impl_; }

  // A new cell of the kind the description's dimension gives, carrying one
  // reference for the caller; null when memory runs out.
  static QORCell* Create(std::unique_ptr<QORCellImpl> impl);

 protected:
  explicit QORCell(std::unique_ptr<QORCellImpl> impl);
  ~QORCell() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::unique_ptr<QORCellImpl> impl_;
};

class QOR_GEOMETRY_API QORVertex : public QORCell {
 public:
  explicit QORVertex(std::unique_ptr<QORCellImpl> impl);

 protected:
  ~QORVertex() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};

class QOR_GEOMETRY_API QOREdge : public QORCell {
 public:
  explicit QOREdge(std::unique_ptr<QORCellImpl> impl);
  // The parameter range of the edge on its curve.
  void GetParamExtremities(double& low, double& high) const;
  // The curve and its orientation relative to the edge; null for a
  // degenerate edge.
  QORCurve_var GetCurve(short* orientation = nullptr) const;

 protected:
  ~QOREdge() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};

class QOR_GEOMETRY_API QORFace : public QORCell {
 public:
  explicit QORFace(std::unique_ptr<QORCellImpl> impl);
  // The surface and its orientation relative to the face.
  QORSurface_var GetSurface(short* orientation = nullptr) const;
  // The parameter box of the face on its surface; null for a face that its
  // surface does not bound (an unlimited plane). Owned by the face.
  const QORSurLimits* GetSurLimits() const;

 protected:
  ~QORFace() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};

class QOR_GEOMETRY_API QORVolume : public QORCell {
 public:
  explicit QORVolume(std::unique_ptr<QORCellImpl> impl);

 protected:
  ~QORVolume() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};

QOR_DECLARE_VAR(QORCell);
QOR_DECLARE_VAR(QORVertex);
QOR_DECLARE_VAR(QOREdge);
QOR_DECLARE_VAR(QORFace);
QOR_DECLARE_VAR(QORVolume);
