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
    if (gp) {
      auto [it, added] = places_.try_emplace(gp, Places{0, gps_.size()});
      gps_.push_back(gp);
      ++it->second.count;
    } else {
      gps_.push_back(gp);
    }
  } catch (const std::bad_alloc&) {
    // An entry made for a place that was not taken is taken back.
    if (gp) {
      auto it = places_.find(gp);
      if (it != places_.end() && it->second.count == 0) places_.erase(it);
    }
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

bool QOR3DCustomRep::HoldsGP(const QORGraphicPrimitive* gp) const { return gp && places_.count(gp) != 0; }

void QOR3DCustomRep::ForgetPlace(const QORGraphicPrimitive* gp, size_t index) {
  auto it = places_.find(gp);
  if (it == places_.end()) return;
  if (--it->second.count == 0) {
    places_.erase(it);
    return;
  }
  // Held elsewhere too: its next place is searched from the one it leaves
  // (only primitives held several times pay for it).
  if (it->second.first == index) {
    size_t next = index + 1;
    while (next < gps_.size() && gps_[next] != gp) ++next;
    it->second.first = next;
  }
}

HRESULT QOR3DCustomRep::ReplaceGP(QORGraphicPrimitive* gp, QORGraphicPrimitive* replacement) {
  if (!gp || !replacement) return E_INVALIDARG;
  auto found = places_.find(gp);
  if (found == places_.end()) return E_INVALIDARG;
  const size_t index = found->second.first;
  if (replacement != gp) {
    try {
      auto [it, added] = places_.try_emplace(replacement, Places{0, index});
      ++it->second.count;
      if (index < it->second.first) it->second.first = index;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  replacement->AddRef();
  ++replacement->aggregations_;
  gps_[index] = replacement;
  if (replacement != gp) ForgetPlace(gp, index);
  --gp->aggregations_;
  gp->Release();
  return S_OK;
}

QORSurfacicRep::~QORSurfacicRep() = default;
