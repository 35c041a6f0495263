// Gives every face of a list of tessellated representations texture
// coordinates in one shared square: one chart per face, packed in a square
// whose ratio to the charts' area is tuned by bisection.
#pragma once

#include <vector>

#include "QOR3DRep.h"
#include "QORTypes.h"
#include "QORVisChartGenerator.h"
#include "QORVisChartPacker.h"
#include "QORVisUnwrapOperatorExport.h"

class QOR_VIS_UNWRAP_API QORVisRepUnwrapper {
 public:
  // The packer and generator are not owned; they stay in use for every call.
  QORVisRepUnwrapper() = default;
  explicit QORVisRepUnwrapper(QORVisChartPacker* packer) : packer_(packer) {}
  ~QORVisRepUnwrapper();

  // E_INVALIDARG for null (unchanged).
  HRESULT SetPacker(QORVisChartPacker* packer);
  HRESULT SetChartGenerator(QORVisChartGenerator* generator);

  // E_INVALIDARG for a negative, NaN or infinite spacing, a precision of 0
  // or less or NaN, or a spacing so large beside the charts that each would
  // shrink to a point; otherwise the first failing step's result or the
  // last step's. The bisection keeps the best ratio whose layout fitted;
  // S_FALSE when none fitted (the coordinates are those of a grown square).
  // The representations' edit modes are as before the call whatever the
  // result.
  HRESULT Unwrap(const QORListPtrQOR3DRep& reps, float spacing, float precision);
  // E_INVALIDARG for null; otherwise the list form with spacing 20 and
  // precision 0.01.
  HRESULT Unwrap(QOR3DRep* rep);

 private:
  HRESULT Pack(float precision);
  void PushRepState(const QORListPtrQOR3DRep& reps);
  void PopRepState(const QORListPtrQOR3DRep& reps);

  QORVisChartPacker* packer_ = nullptr;
  QORVisChartGenerator* generator_ = nullptr;
  std::vector<int> editModes_;
};
