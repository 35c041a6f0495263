// A domain of a body: one connected piece of one dimension (a volume, a
// shell, a wire or a lone vertex) and the cells of that dimension it is made
// of, each with its orientation in the domain (1, -1, or 2 when unknown).
#pragma once

#include <memory>

#include "QORBaseUnknown.h"
#include "QORCell.h"
#include "QORGeometryExport.h"

QOR_GEOMETRY_API extern const IID IID_QORDomain;

struct QORDomainImpl;

class QOR_GEOMETRY_API QORDomain : public QORBaseUnknown {
 public:
  explicit QORDomain(std::unique_ptr<QORDomainImpl> impl);

  int GetLowDimension() const;
  int GetNbCellUses() const;
  // Cell index (from 1) with its orientation in the domain; null outside
  // 1..GetNbCellUses() (orientation untouched then).
  QORCell_var GetCell(int index, short* orientation = nullptr) const;
  // Whether cell is one of the domain's cells.
  bool Owns(const QORCell* cell) const;
  QORDomainImpl& Impl() const { return *impl_; }

 protected:
  ~QORDomain() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::unique_ptr<QORDomainImpl> impl_;
};

QOR_DECLARE_VAR(QORDomain);
