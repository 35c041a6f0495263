// The product structure of a reference or an instance: a reference removes
// one of its instances, given by that instance's own handle.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIPLMProducts;

class QOR_PLM_API QORIPLMProducts : public QORBaseUnknown {
 public:
  // On a reference: QORIPLMNavReference::RemoveInstance of that instance
  // (E_FAIL when it is not one of its live instances). On an instance, or
  // for null: E_FAIL.
  virtual HRESULT RemoveProduct(QORIPLMProducts* instance) = 0;

 protected:
  ~QORIPLMProducts() override = default;
};

QOR_DECLARE_VAR(QORIPLMProducts);
