#include "QORVisRepUnwrapper.h"

#include <cmath>
#include <new>

#include "QORCheck.h"
#include "QORVisBBoxChartPacker.h"
#include "QORVisChartCollection.h"
#include "QORVisChartExtent.h"
#include "QORVisFaceChartGenerator.h"
#include "QORVisUnwrapTrace.h"

namespace {
// Sets the packer and generator of one call back to the unwrapper's own.
class CallDefaults {
 public:
  CallDefaults(QORVisChartPacker*& packer, QORVisChartGenerator*& generator)
      : packer_(packer), generator_(generator), ownPacker_(packer), ownGenerator_(generator) {
    if (!packer_) packer_ = &defaultPacker_;
    if (!generator_) generator_ = &defaultGenerator_;
  }
  ~CallDefaults() {
    packer_ = ownPacker_;
    generator_ = ownGenerator_;
  }
  CallDefaults(const CallDefaults&) = delete;
  CallDefaults& operator=(const CallDefaults&) = delete;

 private:
  QORVisChartPacker*& packer_;
  QORVisChartGenerator*& generator_;
  QORVisChartPacker* ownPacker_;
  QORVisChartGenerator* ownGenerator_;
  QORVisBBoxChartPacker defaultPacker_;
  QORVisFaceChartGenerator defaultGenerator_;
};
}  // namespace

QORVisRepUnwrapper::~QORVisRepUnwrapper() = default;

HRESULT QORVisRepUnwrapper::SetPacker(QORVisChartPacker* packer) {
  if (!packer) {
    Check_Pointer_Failed__("packer", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  packer_ = packer;
  return S_OK;
}

HRESULT QORVisRepUnwrapper::SetChartGenerator(QORVisChartGenerator* generator) {
  if (!generator) {
    Check_Pointer_Failed__("generator", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  generator_ = generator;
  return S_OK;
}

HRESULT QORVisRepUnwrapper::Unwrap(QOR3DRep* rep) {
  if (!rep) {
    Check_Pointer_Failed__("rep", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  QORListPtrQOR3DRep reps;
  try {
    reps.push_back(rep);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return Unwrap(reps, 20.0f, 0.01f);
}

HRESULT QORVisRepUnwrapper::Unwrap(const QORListPtrQOR3DRep& reps, float spacing, float precision) {
  CallDefaults defaults(packer_, generator_);
  // Written so that NaN fails too.
  if (!(spacing >= 0 && precision > 0)) {
    Check_TRUE_Failed__("spacing >= 0 && precision > 0", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  // An infinite spacing gives an infinite square and NaN coordinates.
  if (!std::isfinite(spacing)) {
    Check_TRUE_Failed__("spacing finite", __FILE__, __LINE__);
    return E_INVALIDARG;
  }

  PushRepState(reps);
  HRESULT hr = S_OK;
  {
    QORVisChartCollection collection;
    QORTrace& trace = qorunwrap::UnwrapperTrace();
    hr = generator_->Generate(reps, collection);
    if (SUCCEEDED(hr) && qorunwrap::SpacingSwallowsCharts(collection, spacing)) {
      Check_TRUE_Failed__("charts larger than the spacing's resolution", __FILE__, __LINE__);
      hr = E_INVALIDARG;
    }
    if (SUCCEEDED(hr)) hr = packer_->SetChartCollection(&collection);
    if (SUCCEEDED(hr)) hr = packer_->SetSpacing(spacing);
    HRESULT packed = E_FAIL;
    if (SUCCEEDED(hr)) {
      QOR_VIS_UNWRAP_TRACE(trace, "Packing Charts...\n");
      hr = packed = Pack(precision);
    }
    if (SUCCEEDED(hr)) {
      QOR_VIS_UNWRAP_TRACE(trace, "Iterative Packing SUCCEEDED:\n");
      QOR_VIS_UNWRAP_TRACE(trace, "\t best ratio: %f\n", packer_->GetSquareRatio());
      QOR_VIS_UNWRAP_TRACE(trace, "\t best efficiency: %f\n", packer_->GetPackingEfficiency());
      hr = packer_->SetGlobalTextureCoordinatesOnCharts();
      // The coordinates are those of a grown square: the caller is told
      // that no ratio tried let the charts fit.
      if (hr == S_OK && packed == S_FALSE) hr = S_FALSE;
    }
    // The packer must not keep pointing at the charts about to be deleted.
    packer_->SetChartCollection(nullptr);
  }
  PopRepState(reps);
  return hr;
}

HRESULT QORVisRepUnwrapper::Pack(float precision) {
  if (!packer_) return E_UNEXPECTED;
  if (precision <= 0) return E_INVALIDARG;
  float left = 1, right = 3;
  float fitted = 0;  // the smallest ratio whose layout fitted its square
  HRESULT hr = E_FAIL;
  QORTrace& trace = qorunwrap::UnwrapperTrace();
  for (int iteration = 1; right - left > precision; ++iteration) {
    const float ratio = (left + right) / 2;
    // Once left and right are neighbouring floats the middle is one of
    // them: the interval cannot narrow below a precision that fine.
    if (!(ratio > left && ratio < right)) break;
    hr = packer_->SetSquareRatio(ratio);
    if (SUCCEEDED(hr)) hr = packer_->Pack();
    if (FAILED(hr)) return hr;
    QOR_VIS_UNWRAP_TRACE(trace, "\titeration: %d\n", iteration);
    QOR_VIS_UNWRAP_TRACE(trace, "\t\tleft: %f\tright: %f\n", left, right);
    QOR_VIS_UNWRAP_TRACE(trace, "\t\tratio: %f\n", ratio);
    QOR_VIS_UNWRAP_TRACE(trace, "\t\tefficiency: %f\n", packer_->GetPackingEfficiency());
    if (hr == S_FALSE) {
      left = ratio;
    } else {
      right = ratio;
      fitted = ratio;
    }
  }
  // The packer holds the layout of the last ratio tried; when that one had
  // to grow its square, the best one that fitted is laid out again.
  if (hr == S_FALSE && fitted != 0) {
    hr = packer_->SetSquareRatio(fitted);
    if (SUCCEEDED(hr)) hr = packer_->Pack();
  }
  return hr;
}

void QORVisRepUnwrapper::PushRepState(const QORListPtrQOR3DRep& reps) {
  editModes_.clear();
  try {
    // Reserved first, so that no mode is switched unless all can be saved.
    editModes_.reserve(reps.size());
  } catch (const std::bad_alloc&) {
    return;
  }
  int last = 1;
  for (QOR3DRep* rep : reps) {
    if (!rep) break;
    if (auto* surfacic = dynamic_cast<QORSurfacicRep*>(rep)) {
      last = surfacic->EditMode();
      if (!last) surfacic->SetEditMode(1);
    }
    editModes_.push_back(last);
  }
}

void QORVisRepUnwrapper::PopRepState(const QORListPtrQOR3DRep& reps) {
  // The modes were saved up to the first null entry; restore the same ones.
  size_t walked = 0;
  while (walked < reps.size() && reps[walked]) ++walked;
  if (editModes_.size() == walked) {
    for (size_t i = 0; i < walked; ++i) {
      auto* surfacic = dynamic_cast<QORSurfacicRep*>(reps[i]);
      if (surfacic && editModes_[i] == 0) surfacic->SetEditMode(0);
    }
  }
  editModes_.clear();
}
