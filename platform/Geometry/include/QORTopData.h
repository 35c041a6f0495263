// Operator data: what every topological operator is given besides its
// operands. The software configuration fixes the modeler's behaviour level;
// the journal (the record of what became of each cell) is not kept here.
#pragma once

#include "QORBaseUnknown.h"
#include "QORGeometryExport.h"

QOR_GEOMETRY_API extern const IID IID_QORSoftwareConfiguration;

// Reference counted; the creator holds the first reference.
class QOR_GEOMETRY_API QORSoftwareConfiguration : public QORBaseUnknown {
 public:
  QORSoftwareConfiguration() = default;

 protected:
  ~QORSoftwareConfiguration() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};

QOR_DECLARE_VAR(QORSoftwareConfiguration);

class QOR_GEOMETRY_API QORTopData {
 public:
  // configuration may be null; the data holds a reference on it.
  explicit QORTopData(QORSoftwareConfiguration* configuration = nullptr, void* journal = nullptr);
  QORSoftwareConfiguration* GetSoftwareConfiguration() const { return configuration_.get(); }
  // Always null: no journal is kept.
  void* GetJournal() const { return nullptr; }

 private:
  QORSoftwareConfiguration_var configuration_;
};
