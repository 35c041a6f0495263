/*
 * Keeps the list of open transactions and lets long modeler operations learn from the innermost
 * operator-run one whether to stop. Constructors and destructors maintain the list and the two
 * counters derived from it; the interrupt check turns a stop request into a QORModelerError, while
 * the progress object hands the same answer to OpenCASCADE as a user break. A separate check
 * refuses shapes whose bounding box goes beyond the reach derived from a resolution.
 */
#include "QORDvrTransaction.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <algorithm>
#include <new>
#include <vector>

#include "QOROCCTGuard.h"

int QORDvrTransaction::_UsedTransactions = 0;
int QORDvrTransaction::_AllKindOfTransactions = 0;

namespace {

// Open transactions, outermost first.
std::vector<QORDvrTransaction*>& OpenTransactions() {
  static std::vector<QORDvrTransaction*> open;
  return open;
}

// Rebuilt from the whole list, because kinds are OR-ed together: with kinds 1 and 3 open the mask
// is 3, and closing 3 must leave 1, which clearing the bits of 3 would lose.
void RecountKinds() {
  QORDvrTransaction::_UsedTransactions = static_cast<int>(OpenTransactions().size());
  QORDvrTransaction::_AllKindOfTransactions = 0;
  for (const QORDvrTransaction* transaction : OpenTransactions())
    QORDvrTransaction::_AllKindOfTransactions |= transaction->GetKind();
}

}  // namespace

QORDvrTransaction::QORDvrTransaction(int kind) : kind_(kind) {
  OpenTransactions().push_back(this);
  RecountKinds();
}

QORDvrTransaction::~QORDvrTransaction() {
  auto& open = OpenTransactions();
  // Found by value, not popped, so transactions may close in any order.
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  RecountKinds();
}

QORDvrTransaction* QORDvrTransaction::TrueSearch(int kind, bool fromOuter) {
  const auto& open = OpenTransactions();
  if (fromOuter) {
    for (QORDvrTransaction* transaction : open)
      if (transaction->GetKind() == kind) return transaction;
  } else {
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      if ((*it)->GetKind() == kind) return *it;
  }
  return nullptr;
}

QORDvrOperatorRunTransaction::QORDvrOperatorRunTransaction(QORGeoFactory* factory)
    : QORDvrTransaction(kOperatorRunKind) {
  // factory must not be null here; Create tests it before constructing.
  factory->AddRef();
  factory_.attach(factory);
}

QORDvrOperatorRunTransaction::~QORDvrOperatorRunTransaction() = default;

QORDvrOperatorRunTransaction* QORDvrOperatorRunTransaction::Create(QORGeoFactory* factory) {
  if (!factory) return nullptr;
  return new (std::nothrow) QORDvrOperatorRunTransaction(factory);
}

bool QORDvrInterruptRequested() {
  // The cast holds only while kOperatorRunKind is used by QORDvrOperatorRunTransaction alone. Only
  // the innermost such transaction is asked: a stop requested on an outer one is not seen while an
  // inner one is open.
  auto* transaction = static_cast<QORDvrOperatorRunTransaction*>(
      QORDvrTransaction::TrueSearch(QORDvrTransaction::kOperatorRunKind, false));
  return transaction && transaction->StopRequested();
}

void QORDvrCheckInterrupt(const char* where) {
  if (QORDvrInterruptRequested()) throw QORModelerError(std::string(where) + ": interrupted");
}

void QORCheckWithinReach(const TopoDS_Shape& shape, double resolution, const char* where) {
  if (shape.IsNull()) return;
  Bnd_Box box;
  QORRunOCCT(where, [&] { BRepBndLib::Add(shape, box, /*useTriangulation=*/false); });
  // A shape without geometry, such as an empty compound, has no extent to test.
  if (box.IsVoid()) return;
  const double reach = QORReachOf(resolution);
  const auto within = [&](double value) { return std::isfinite(value) && std::abs(value) <= reach; };
  double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
  box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
  // The box is widened by the shape's tolerance: a shape at the very edge
  // of the reach is let through.
  const double gap = box.GetGap();
  // An open side belongs to an infinite shape and has no real coordinate to compare, so it is
  // skipped.
  const bool ok = (box.IsOpenXmin() || within(xmin + gap)) && (box.IsOpenXmax() || within(xmax - gap)) &&
                  (box.IsOpenYmin() || within(ymin + gap)) && (box.IsOpenYmax() || within(ymax - gap)) &&
                  (box.IsOpenZmin() || within(zmin + gap)) && (box.IsOpenZmax() || within(zmax - gap));
  if (!ok) throw QORModelerError(std::string(where) + ": result out of the modeler's reach");
}

QORDvrProgress::QORDvrProgress() = default;

Standard_Boolean QORDvrProgress::UserBreak() { return QORDvrInterruptRequested(); }

void QORDvrProgress::Show(const Message_ProgressScope&, const Standard_Boolean) {}
