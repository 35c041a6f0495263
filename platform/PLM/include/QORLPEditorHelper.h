// The reference behind an object of the editor, and the occurrences that the
// reference-side objects of the editor stand for.
#pragma once

#include <cstdint>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

class QORIAuthRepositionabilityMgmt;

class QOR_PLM_API QORLPEditorHelper {
 public:
  // As QORAuthEditorHelper::GetReference: the reference an occurrence, an
  // instance or a reference stands for (or the representation reference of
  // a representation occurrence or instance), queried for iid, with a
  // reference for the caller; *reference null on failure.
  static HRESULT GetReference(const QORBaseUnknown_var& object, void** reference, const IID& iid);

  // The occurrence that stands for instance under the occurrence showing
  // context (a reference), the first one in the session's occurrence trees
  // walked root by root in pre-order. S_OK and occurrence (a handle of it);
  // E_INVALIDARG for a null argument; E_FAIL (occurrence null) when none
  // does.
  static HRESULT TranslateObjFromRefToOccModel(const QORBaseUnknown_var& instance,
                                               const QORBaseUnknown_var& context,
                                               QORBaseUnknown_var& occurrence);
  // The occurrences below instance (translated as above) that can be
  // repositioned with it in the context of the assembly: when management
  // answers that instance is flexible, its child occurrences, each followed
  // by those of its own when it is flexible too; each with value 1 when
  // management does not answer that its instance cannot be repositioned, else
  // 0. Appends to both lists; S_OK also when nothing is appended; the
  // translation's code when it fails; E_INVALIDARG for a null argument.
  static HRESULT ComputeRepositionablesService(const QORBaseUnknown_var& instance,
                                               const QORBaseUnknown_var& context,
                                               QORIAuthRepositionabilityMgmt* management,
                                               std::vector<QORBaseUnknown_var>& occurrences,
                                               std::vector<int32_t>& values);

 private:
  QORLPEditorHelper() = delete;
};
