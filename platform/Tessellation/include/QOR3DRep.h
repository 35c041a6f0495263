// Representations of the visualization kernel. A custom representation
// holds graphic primitives, with a reference and an aggregation on each; a
// surfacic one adds an edit mode, without which its faces cannot be edited.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORGraphicPrimitive.h"
#include "QORTessellationExport.h"

class QOR_TESS_API QOR3DRep : public QORBaseUnknown {
 protected:
  ~QOR3DRep() override;
};

class QOR_TESS_API QOR3DCustomRep : public QOR3DRep {
 public:
  QOR3DCustomRep() = default;
  // Appends gp (null too: readers skip null entries) with a reference.
  // E_OUTOFMEMORY leaves the representation unchanged.
  HRESULT AddGP(QORGraphicPrimitive* gp);
  int GetGPCount() const { return static_cast<int>(gps_.size()); }
  // The primitive at index (0 = first), still held by the representation;
  // null outside the range.
  QORGraphicPrimitive* GetGP(int index) const;
  // Constant time: callers ask it once per primitive of large meshes.
  bool HoldsGP(const QORGraphicPrimitive* gp) const;
  // Puts replacement in place of gp (its first place when it is held more
  // than once). E_INVALIDARG when either is null or gp is not held;
  // E_OUTOFMEMORY leaves the representation unchanged.
  HRESULT ReplaceGP(QORGraphicPrimitive* gp, QORGraphicPrimitive* replacement);

 protected:
  ~QOR3DCustomRep() override;

 private:
  // Where each held primitive stands: how many places it has and the first.
  struct Places {
    size_t count;
    size_t first;
  };
  // Takes the place at index from gp's places.
  void ForgetPlace(const QORGraphicPrimitive* gp, size_t index);

  std::vector<QORGraphicPrimitive*> gps_;
  std::unordered_map<const QORGraphicPrimitive*, Places> places_;
};

class QOR_TESS_API QORSurfacicRep : public QOR3DCustomRep {
 public:
  QORSurfacicRep() = default;
  // 1 in edit mode, 0 out of it.
  int EditMode() const { return editMode_; }
  void SetEditMode(int mode) { editMode_ = mode ? 1 : 0; }

 protected:
  ~QORSurfacicRep() override;

 private:
  int editMode_ = 0;
};

// A list of representations, as callers pass them; it holds no reference.
using QORListPtrQOR3DRep = std::vector<QOR3DRep*>;
