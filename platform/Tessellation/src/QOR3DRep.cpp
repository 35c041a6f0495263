#include "QOR3DRep.h"

#include <algorithm>
#include <new>

QOR3DRep::~QOR3DRep() = default;

QOR3DCustomRep::~QOR3DCustomRep() {
  for (QORGraphicPrimitive* gp : gps_) {
    if (!gp) continue;
    --gp->aggregations_;
    gp->Release();
  }
}

HRESULT QOR3DCustomRep::AddGP(QORGraphicPrimitive* gp) {
  try {
    gps_.push_back(gp);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (gp) {
    gp->AddRef();
    ++gp->aggregations_;
  }
  return S_OK;
}

QORGraphicPrimitive* QOR3DCustomRep::GetGP(int index) const {
  return index < 0 || index >= GetGPCount() ? nullptr : gps_[static_cast<size_t>(index)];
}

bool QOR3DCustomRep::HoldsGP(const QORGraphicPrimitive* gp) const {
  return gp && std::find(gps_.begin(), gps_.end(), gp) != gps_.end();
}

HRESULT QOR3DCustomRep::ReplaceGP(QORGraphicPrimitive* gp, QORGraphicPrimitive* replacement) {
  if (!gp || !replacement) return E_INVALIDARG;
  auto it = std::find(gps_.begin(), gps_.end(), gp);
  if (it == gps_.end()) return E_INVALIDARG;
  replacement->AddRef();
  ++replacement->aggregations_;
  *it = replacement;
  --gp->aggregations_;
  gp->Release();
  return S_OK;
}

QORSurfacicRep::~QORSurfacicRep() = default;
