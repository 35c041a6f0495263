// A body of the geometric modeler: a topology of cells grouped in domains,
// made by the modeler's operators in a geometric factory. Reference counted;
// a body never changes once made.
#pragma once

#include <memory>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORCell.h"
#include "QORDomain.h"
#include "QORGeometryExport.h"

QOR_GEOMETRY_API extern const IID IID_QORBody;

class QORGeoFactory;
extern const IID IID_QORGeoFactory;
QOR_DECLARE_VAR(QORGeoFactory);

// A list of cells, indexed from 1; each held with a reference of the list.
class QOR_GEOMETRY_API QORListPtrQORCell {
 public:
  int Size() const { return static_cast<int>(cells_.size()); }
  // Null outside 1..Size(); no reference is added.
  QORCell* operator[](int index) const;
  void Append(QORCell_var cell) { cells_.push_back(std::move(cell)); }
  void RemoveAll() { cells_.clear(); }

 private:
  std::vector<QORCell_var> cells_;
};

// Every cell of a body, vertices first, then edges, faces and volumes, each
// held with a reference of the table; indexed from 0.
class QOR_GEOMETRY_API QORCellHashTable {
 public:
  int Size() const { return static_cast<int>(cells_.size()); }
  // Null outside 0..Size()-1; no reference is added.
  QORCell* Get(int index) const;
  void Insert(QORCell_var cell) { cells_.push_back(std::move(cell)); }

 private:
  std::vector<QORCell_var> cells_;
};

struct QORShapeData;

class QOR_GEOMETRY_API QORBody : public QORBaseUnknown {
 public:
  // A body over shape data, made in factory (which it keeps alive).
  QORBody(std::shared_ptr<const QORShapeData> data, QORGeoFactory* factory);

  // dimension: the highest dimension of the domains, -1 for an empty body;
  // homogeneous: whether every domain has that dimension. The two further
  // arguments select nothing here and are kept for callers that pass them.
  void GetDimension(int& dimension, int& homogeneous, int first = 0, int second = 0) const;
  // Numbers of vertices, edges, faces and volumes.
  void GetCellsNumber(int& vertices, int& edges, int& faces, int& volumes) const;
  // Replaces cells with the body's cells of dimension (0 to 3), in tag order.
  void GetAllCells(QORListPtrQORCell& cells, int dimension) const;
  // Every cell of the body; null only when memory runs out. The caller owns
  // the table.
  std::unique_ptr<QORCellHashTable> GetCellTable() const;
  int GetNbDomains() const;
  // Domain index (from 1); null outside 1..GetNbDomains().
  QORDomain_var GetDomain(int index) const;
  // The factory that made the body, with a reference for the caller.
  QORGeoFactory_var GetFactory() const;
  // The same factory; implicit and mode only select how a container would
  // be found, which a body knows directly here.
  QORGeoFactory_var GetFactory(bool implicit, int mode) const;

  const std::shared_ptr<const QORShapeData>& Data() const { return data_; }

 protected:
  ~QORBody() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::shared_ptr<const QORShapeData> data_;
  QORGeoFactory_var factory_;
};

QOR_DECLARE_VAR(QORBody);
