// The objects behind a selected object of the authoring editor: the leaf of
// a selection path is an occurrence, a representation occurrence or a PLM
// component, and the helper finds the instance and the reference it stands
// for.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORAuthEditorHelper {
 public:
  // The instance behind object: an occurrence's instance, a representation
  // occurrence's representation instance, or an instance or representation
  // instance itself. S_OK and instance set (reference of the handle); on
  // failure instance is null: E_FAIL for a null object, a root occurrence
  // (it stands for no instance) or a reference.
  static HRESULT GetInstance(const QORBaseUnknown_var& object, QORBaseUnknown_var& instance);

  // The reference behind object, queried for iid (QORIPLMNavReference or
  // QORIPLMNavRepReference), with a reference for the caller: an
  // occurrence's reference, a representation occurrence's representation
  // reference, an instance's or representation instance's reference, or a
  // reference or representation reference itself. The query's code
  // (E_NOINTERFACE when that reference is of the other kind); E_FAIL for a
  // null object or one that stands for no reference; E_POINTER for a null
  // out. *reference is null on failure.
  static HRESULT GetReference(const QORBaseUnknown_var& object, void** reference, const IID& iid);

  // Whether object is a reference or representation reference that the
  // store marks as instantiable only once.
  static bool IsOnceInstanciable(const QORBaseUnknown_var& object);

 private:
  QORAuthEditorHelper() = delete;
};
