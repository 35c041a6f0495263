#include "QOR3DFaceGPEditHelper.h"

#include <new>

namespace {
bool EditableRep(QOR3DRep* rep) {
  if (auto* surfacic = dynamic_cast<QORSurfacicRep*>(rep)) return surfacic->EditMode() != 0;
  return dynamic_cast<QOR3DCustomRep*>(rep) != nullptr;
}
}  // namespace

QOR3DFaceGPEditHelper::~QOR3DFaceGPEditHelper() { Unbind(); }

void QOR3DFaceGPEditHelper::Unbind() {
  if (face_) face_->Release();
  face_ = nullptr;
  rep_ = nullptr;
}

int QOR3DFaceGPEditHelper::IsEditionPossible(QOR3DFaceGP* face, QOR3DRep* rep) {
  auto* custom = dynamic_cast<QOR3DCustomRep*>(rep);
  if (!face || !custom || !custom->HoldsGP(face) || !EditableRep(rep)) return EditionImpossible;
  if (face->GetAggregationCount() > 1) return EditionAfterDuplication;
  if (face->IsVertexBufferReadOnly()) return EditionAfterVBEdition;
  return EditionPossible;
}

HRESULT QOR3DFaceGPEditHelper::Reset(QOR3DFaceGP* face, QOR3DRep* rep) {
  Unbind();
  if (IsEditionPossible(face, rep) == EditionImpossible) return E_FAIL;
  face->AddRef();
  face_ = face;
  rep_ = rep;
  return S_OK;
}

HRESULT QOR3DFaceGPEditHelper::ResetExtended(QOR3DFaceGP* face, QOR3DRep* rep, ResetMode mode) {
  RETURN_IF_FAILED(Reset(face, rep));
  if (mode == EnsureVBEditionPossible) {
    // The buffer gets a private, editable copy.
    face_->readOnly_ = false;
  } else if (mode == ReplaceByDuplicateIfMultiAggreg && face_->GetAggregationCount() > 1) {
    QOR3DFaceGP* duplicate = face_->Duplicate();
    if (!duplicate) {
      Unbind();
      return E_OUTOFMEMORY;
    }
    const HRESULT hr = static_cast<QOR3DCustomRep*>(rep_)->ReplaceGP(face_, duplicate);
    QOR3DRep* bound = rep_;
    Unbind();
    if (FAILED(hr)) {
      duplicate->Release();
      return hr;
    }
    face_ = duplicate;  // the helper keeps the duplicate's first reference
    rep_ = bound;
  }
  return S_OK;
}

HRESULT QOR3DFaceGPEditHelper::SetTextureCoordinates(const float* coordinates, int dimension) {
  if (!face_) return E_UNEXPECTED;
  if (!coordinates || dimension < 1 || dimension > 4) return E_INVALIDARG;
  if (face_->IsVertexBufferReadOnly() || !EditableRep(rep_)) return E_FAIL;
  const size_t count = face_->GetVertices().size() / 3 * static_cast<size_t>(dimension);
  try {
    face_->texture_.assign(coordinates, coordinates + count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  face_->textureDimension_ = dimension;
  return S_OK;
}
