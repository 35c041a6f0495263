#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <new>

#include "QORBody.h"
#include "QORGeoFactory.h"
#include "QORGeometryOCCT.h"
#include "QOROCCTGuard.h"

const IID IID_QORBody = {0x6a1e0c02, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x22, 0x01}};
const IID IID_QORCell = {0x6a1e0c02, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x22, 0x02}};
const IID IID_QORVertex = {0x6a1e0c02, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x22, 0x03}};
const IID IID_QOREdge = {0x6a1e0c02, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x22, 0x04}};
const IID IID_QORFace = {0x6a1e0c02, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x22, 0x05}};
const IID IID_QORVolume = {0x6a1e0c02, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x22, 0x06}};
const IID IID_QORDomain = {0x6a1e0c02, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x22, 0x07}};

namespace {

QORMathPoint ToMath(const gp_Pnt& p) { return QORMathPoint(p.X(), p.Y(), p.Z()); }

int DimensionOf(TopAbs_ShapeEnum type) {
  switch (type) {
    case TopAbs_VERTEX:
      return 0;
    case TopAbs_EDGE:
      return 1;
    case TopAbs_FACE:
      return 2;
    case TopAbs_SOLID:
      return 3;
    default:
      return -1;
  }
}

// Domains out of compounds: solids, shells (or lone faces), wires (or lone
// edges) and lone vertices.
void CollectDomains(const TopoDS_Shape& shape, QORShapeData& data) {
  switch (shape.ShapeType()) {
    case TopAbs_COMPOUND:
    case TopAbs_COMPSOLID:
      for (TopoDS_Iterator it(shape); it.More(); it.Next()) CollectDomains(it.Value(), data);
      return;
    case TopAbs_SOLID:
      data.domains.push_back(shape);
      data.domainDimensions.push_back(3);
      return;
    case TopAbs_SHELL:
    case TopAbs_FACE:
      data.domains.push_back(shape);
      data.domainDimensions.push_back(2);
      return;
    case TopAbs_WIRE:
    case TopAbs_EDGE:
      data.domains.push_back(shape);
      data.domainDimensions.push_back(1);
      return;
    case TopAbs_VERTEX:
      data.domains.push_back(shape);
      data.domainDimensions.push_back(0);
      return;
    default:
      return;
  }
}

// The face's parameter box, when its wires bound it.
std::optional<QORSurLimits> FaceLimits(const TopoDS_Face& face) {
  if (!TopExp_Explorer(face, TopAbs_EDGE).More()) return std::nullopt;
  double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
  BRepTools::UVBounds(face, u1, u2, v1, v2);
  if (Precision::IsInfinite(u1) || Precision::IsInfinite(u2) || Precision::IsInfinite(v1) ||
      Precision::IsInfinite(v2))
    return std::nullopt;
  return QORSurLimits(u1, v1, u2, v2);
}

}  // namespace

short QOROrientationOf(const TopoDS_Shape& shape) {
  switch (shape.Orientation()) {
    case TopAbs_FORWARD:
      return 1;
    case TopAbs_REVERSED:
      return -1;
    default:
      return 2;
  }
}

// --- Lists -------------------------------------------------------------------------

QORCell* QORListPtrQORCell::operator[](int index) const {
  if (index < 1 || index > Size()) return nullptr;
  return cells_[index - 1].get();
}

QORCell* QORCellHashTable::Get(int index) const {
  if (index < 0 || index >= Size()) return nullptr;
  return cells_[index].get();
}

// --- Cells -------------------------------------------------------------------------

QORCell::QORCell(std::unique_ptr<QORCellImpl> impl) : impl_(std::move(impl)) {}

QORCell::~QORCell() = default;

QORCell* QORCell::Create(std::unique_ptr<QORCellImpl> impl) {
  if (!impl) return nullptr;
  switch (impl->dimension) {
    case 0:
      return new (std::nothrow) QORVertex(std::move(impl));
    case 1:
      return new (std::nothrow) QOREdge(std::move(impl));
    case 2:
      return new (std::nothrow) QORFace(std::move(impl));
    case 3:
      return new (std::nothrow) QORVolume(std::move(impl));
    default:
      return nullptr;
  }
}

int QORCell::GetDimension() const { return impl_->dimension; }

int QORCell::GetPersistentTag() const { return impl_->tag; }

QORGeometry_var QORCell::GetGeometry(short* orientation) const {
  QORGeometry_var geometry;
  switch (impl_->dimension) {
    case 0:
      geometry = QORMakeGeometry(new Geom_CartesianPoint(BRep_Tool::Pnt(TopoDS::Vertex(impl_->shape))));
      break;
    case 1: {
      double first = 0, last = 0;
      const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(impl_->shape), first, last);
      if (!curve.IsNull()) geometry = QORMakeGeometry(curve, first, last);
      break;
    }
    case 2: {
      const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(impl_->shape));
      if (!surface.IsNull()) geometry = QORMakeGeometry(surface);
      break;
    }
    default:
      break;
  }
  // A cell keeps the sense of the geometry it was made on.
  if (geometry && orientation) *orientation = 1;
  return geometry;
}

HRESULT QORCell::GetPoint(QORMathPoint& point) const {
  try {
    switch (impl_->dimension) {
      case 0:
        point = ToMath(BRep_Tool::Pnt(TopoDS::Vertex(impl_->shape)));
        return S_OK;
      case 1: {
        const BRepAdaptor_Curve curve(TopoDS::Edge(impl_->shape));
        point = ToMath(curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter())));
        return S_OK;
      }
      case 2: {
        const BRepAdaptor_Surface surface(TopoDS::Face(impl_->shape));
        double u = 0, v = 0;
        if (impl_->limits) {
          double u1, v1, u2, v2;
          impl_->limits->GetExtremities(u1, v1, u2, v2);
          u = 0.5 * (u1 + u2);
          v = 0.5 * (v1 + v2);
        }
        point = ToMath(surface.Value(u, v));
        return S_OK;
      }
      case 3: {
        TopExp_Explorer vertices(impl_->shape, TopAbs_VERTEX);
        if (!vertices.More()) return E_FAIL;
        point = ToMath(BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current())));
        return S_OK;
      }
      default:
        return E_FAIL;
    }
  } catch (const Standard_Failure&) {
    return E_FAIL;
  }
}

bool QORCell::IsSame(const QORCell* other) const { return other && impl_->shape.IsSame(other->impl_->shape); }

void* QORCell::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORCell) return this;
  return QORBaseUnknown::QueryOwnInterface(iid);
}

void* QORVertex::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORVertex) return this;
  return QORCell::QueryOwnInterface(iid);
}

void QOREdge::GetParamExtremities(double& low, double& high) const {
  BRep_Tool::Range(TopoDS::Edge(Impl().shape), low, high);
}

QORCurve_var QOREdge::GetCurve(short* orientation) const {
  const QORGeometry_var geometry = GetGeometry(orientation);
  return QORCurve_var(geometry.get());
}

void* QOREdge::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QOREdge) return this;
  return QORCell::QueryOwnInterface(iid);
}

QORSurface_var QORFace::GetSurface(short* orientation) const {
  const QORGeometry_var geometry = GetGeometry(orientation);
  return QORSurface_var(geometry.get());
}

const QORSurLimits* QORFace::GetSurLimits() const { return Impl().limits ? &*Impl().limits : nullptr; }

void* QORFace::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORFace) return this;
  return QORCell::QueryOwnInterface(iid);
}

void* QORVolume::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORVolume) return this;
  return QORCell::QueryOwnInterface(iid);
}

QORCell_var QORMakeCell(const std::shared_ptr<const QORShapeData>& data, const TopoDS_Shape& shape) {
  if (!data || shape.IsNull()) return nullptr;
  const int tag = data->cells.FindIndex(shape);
  if (tag == 0) return nullptr;
  auto impl = std::make_unique<QORCellImpl>();
  impl->body = data;
  impl->shape = data->cells(tag).Oriented(TopAbs_FORWARD);
  impl->dimension = DimensionOf(impl->shape.ShapeType());
  impl->tag = tag;
  if (impl->dimension == 2) impl->limits = FaceLimits(TopoDS::Face(impl->shape));
  QORCell* cell = QORCell::Create(std::move(impl));
  if (!cell) return nullptr;
  QORCell_var handle(cell);
  cell->Release();
  return handle;
}

// --- Domains -------------------------------------------------------------------------

QORDomain::QORDomain(std::unique_ptr<QORDomainImpl> impl) : impl_(std::move(impl)) {}

QORDomain::~QORDomain() = default;

int QORDomain::GetLowDimension() const { return impl_->dimension; }

int QORDomain::GetNbCellUses() const { return static_cast<int>(impl_->uses.size()); }

QORCell_var QORDomain::GetCell(int index, short* orientation) const {
  if (index < 1 || index > GetNbCellUses()) return nullptr;
  const TopoDS_Shape& use = impl_->uses[index - 1];
  QORCell_var cell = QORMakeCell(impl_->body, use);
  if (cell && orientation) *orientation = QOROrientationOf(use);
  return cell;
}

bool QORDomain::Owns(const QORCell* cell) const {
  if (!cell) return false;
  for (const TopoDS_Shape& use : impl_->uses)
    if (use.IsSame(cell->Impl().shape)) return true;
  return false;
}

void* QORDomain::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORDomain) return this;
  return QORBaseUnknown::QueryOwnInterface(iid);
}

// --- Bodies -------------------------------------------------------------------------

QORBody::QORBody(std::shared_ptr<const QORShapeData> data, QORGeoFactory* factory) : data_(std::move(data)) {
  if (factory) {
    factory->AddRef();
    factory_.attach(factory);
  }
}

QORBody::~QORBody() = default;

void QORBody::GetDimension(int& dimension, int& homogeneous, int, int) const {
  dimension = -1;
  homogeneous = 1;
  for (const int d : data_->domainDimensions) {
    if (dimension != -1 && d != dimension) homogeneous = 0;
    if (d > dimension) dimension = d;
  }
}

void QORBody::GetCellsNumber(int& vertices, int& edges, int& faces, int& volumes) const {
  vertices = data_->counts[0];
  edges = data_->counts[1];
  faces = data_->counts[2];
  volumes = data_->counts[3];
}

void QORBody::GetAllCells(QORListPtrQORCell& cells, int dimension) const {
  cells.RemoveAll();
  for (int tag = 1; tag <= data_->cells.Extent(); ++tag)
    if (DimensionOf(data_->cells(tag).ShapeType()) == dimension)
      cells.Append(QORMakeCell(data_, data_->cells(tag)));
}

std::unique_ptr<QORCellHashTable> QORBody::GetCellTable() const {
  std::unique_ptr<QORCellHashTable> table(new (std::nothrow) QORCellHashTable);
  if (!table) return nullptr;
  for (int tag = 1; tag <= data_->cells.Extent(); ++tag) table->Insert(QORMakeCell(data_, data_->cells(tag)));
  return table;
}

int QORBody::GetNbDomains() const { return static_cast<int>(data_->domains.size()); }

QORDomain_var QORBody::GetDomain(int index) const {
  if (index < 1 || index > GetNbDomains()) return nullptr;
  auto impl = std::make_unique<QORDomainImpl>();
  impl->body = data_;
  impl->shape = data_->domains[index - 1];
  impl->dimension = data_->domainDimensions[index - 1];
  if (impl->dimension == 3 || impl->dimension == 0) {
    impl->uses.push_back(impl->shape);
  } else {
    const TopAbs_ShapeEnum type = impl->dimension == 2 ? TopAbs_FACE : TopAbs_EDGE;
    for (TopExp_Explorer it(impl->shape, type); it.More(); it.Next()) impl->uses.push_back(it.Current());
  }
  QORDomain* domain = new (std::nothrow) QORDomain(std::move(impl));
  if (!domain) return nullptr;
  QORDomain_var handle(domain);
  domain->Release();
  return handle;
}

QORGeoFactory_var QORBody::GetFactory() const { return factory_; }

QORGeoFactory_var QORBody::GetFactory(bool, int) const { return factory_; }

void* QORBody::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORBody) return this;
  return QORBaseUnknown::QueryOwnInterface(iid);
}

QORBody_var QORMakeBody(QORGeoFactory* factory, const TopoDS_Shape& shape) {
  if (!factory || shape.IsNull()) return nullptr;
  auto data = std::make_shared<QORShapeData>();
  QORRunOCCT("QORMakeBody", [&] {
    data->shape = shape;
    const TopAbs_ShapeEnum types[] = {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE, TopAbs_SOLID};
    for (int d = 0; d < 4; ++d) {
      const int before = data->cells.Extent();
      TopExp::MapShapes(shape, types[d], data->cells);
      data->counts[d] = data->cells.Extent() - before;
    }
    CollectDomains(shape, *data);
  });
  QORBody* body = new (std::nothrow) QORBody(data, factory);
  if (!body) return nullptr;
  factory->HoldBody(data);
  QORBody_var handle(body);
  body->Release();
  return handle;
}

QORVertex::QORVertex(std::unique_ptr<QORCellImpl> impl) : QORCell(std::move(impl)) {}
QOREdge::QOREdge(std::unique_ptr<QORCellImpl> impl) : QORCell(std::move(impl)) {}
QORFace::QORFace(std::unique_ptr<QORCellImpl> impl) : QORCell(std::move(impl)) {}
QORVolume::QORVolume(std::unique_ptr<QORCellImpl> impl) : QORCell(std::move(impl)) {}
