// The children of a product that can be reordered in the session: offered by
// references and by occurrences (which answer for the reference they show).
#pragma once

#include "QORBaseUnknown.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_PLMIReorderInSession;

class QOR_PLM_API PLMIReorderInSession : public QORBaseUnknown {
 public:
  // Kinds of children.
  static constexpr int kInstances = 0;
  static constexpr int kRepInstances = 1;

  // Appends the live children of that kind in their current order. S_OK;
  // E_INVALIDARG for another kind; E_FAIL when the product is gone.
  virtual HRESULT ListReorderableChildren(int kind, QORListPtrQORIPLMComponent& children) = 0;

 protected:
  ~PLMIReorderInSession() override = default;
};

QOR_DECLARE_VAR(PLMIReorderInSession);
