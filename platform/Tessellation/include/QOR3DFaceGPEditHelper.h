// Edits the texture coordinates of a face primitive inside one
// representation. The helper holds a reference on the face it is reset on.
#pragma once

#include "QOR3DRep.h"
#include "QORGraphicPrimitive.h"
#include "QORTessellationExport.h"

class QOR_TESS_API QOR3DFaceGPEditHelper {
 public:
  // Answers of IsEditionPossible.
  static constexpr int EditionImpossible = 0;
  static constexpr int EditionAfterVBEdition = 1;  // the vertex buffer is read-only
  static constexpr int EditionPossible = 2;
  static constexpr int EditionAfterDuplication = 4;  // other representations hold the face too

  enum ResetMode { EnsureVBEditionPossible = 1, ReplaceByDuplicateIfMultiAggreg = 2 };

  QOR3DFaceGPEditHelper() = default;
  ~QOR3DFaceGPEditHelper();
  QOR3DFaceGPEditHelper(const QOR3DFaceGPEditHelper&) = delete;
  QOR3DFaceGPEditHelper& operator=(const QOR3DFaceGPEditHelper&) = delete;

  // EditionImpossible when either is null, rep does not hold face or is a
  // surfacic representation out of edit mode.
  static int IsEditionPossible(QOR3DFaceGP* face, QOR3DRep* rep);

  // Binds the helper to face inside rep. E_FAIL (helper unbound) when
  // editing is impossible.
  HRESULT Reset(QOR3DFaceGP* face, QOR3DRep* rep);
  // Reset, after making the vertex buffer editable or, when other
  // representations hold the face, putting a duplicate of it in rep.
  HRESULT ResetExtended(QOR3DFaceGP* face, QOR3DRep* rep, ResetMode mode);
  // The face being edited (held by the helper, no reference added).
  QOR3DFaceGP* GetFace() const { return face_; }

  // Writes dimension floats per vertex of the face. E_UNEXPECTED unbound,
  // E_INVALIDARG for a null buffer or a dimension outside 1..4, E_FAIL when
  // the vertex buffer is read-only or the representation left edit mode.
  HRESULT SetTextureCoordinates(const float* coordinates, int dimension);

 private:
  void Unbind();
  QOR3DFaceGP* face_ = nullptr;
  QOR3DRep* rep_ = nullptr;
};
