// Turns OpenCASCADE's failures, which do not derive from std::exception, into
// the modeler's own error.
#pragma once

#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>
#include <cmath>
#include <limits>
#include <string>

#include "DvrTkCompatCtx.h"
#include "QORTolerance.h"

template <class Work>
auto QORRunOCCT(const char* where, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const Standard_Failure& failure) {
    const char* text = failure.GetMessageString();
    throw QORModelerError(std::string(where) + ": " + (text && *text ? text : failure.DynamicType()->Name()));
  }
}

// The largest coordinate at which doubles still tell apart two points one
// factory resolution away, with room for the arithmetic done on them.
inline double QORReachOf(double resolution) { return QORTolerance::ReachOf(resolution); }

// Whether each coordinate is finite and within reach (so are squared
// distances between such points).
inline bool QORWithinReach(double x, double y, double z, double resolution) {
  const double reach = QORReachOf(resolution);
  return std::abs(x) <= reach && std::abs(y) <= reach && std::abs(z) <= reach;
}
template <class Point>
bool QORWithinReach(const Point& p, double resolution) {
  return QORWithinReach(p.X(), p.Y(), p.Z(), resolution);
}

// Raises a modeler error, naming where, when shape lies in part out of the
// reach of resolution (or is not finite), as points and segments are
// refused there: a result made from operands within reach (a rotation
// about a far axis, a chain of them, a stretching transformation) may land
// beyond it. Directions in which the shape is unbounded are not measured.
void QORCheckWithinReach(const TopoDS_Shape& shape, double resolution, const char* where);

// Whether the innermost operator-run transaction asks to stop now.
bool QORDvrInterruptRequested();
// Raises a modeler error when it does: called before each operator runs.
void QORDvrCheckInterrupt(const char* where);

#include <Message_ProgressIndicator.hxx>

// Lets OpenCASCADE's interruptible algorithms ask the transaction.
class QORDvrProgress : public Message_ProgressIndicator {
 public:
  QORDvrProgress();
  Standard_Boolean UserBreak() override;
  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;
};
