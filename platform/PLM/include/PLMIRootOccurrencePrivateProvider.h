// Where the root occurrences of the session come from: the private provider
// is told each root occurrence made for a reference, the public provider
// gives them back. A library declares both through the provider factory on
// the run-time singleton of the view model's stack "ovnRTS".
#pragma once

#include "QORBaseUnknown.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_PLMIRootOccurrencePrivateProvider;

class QOR_PLM_API PLMIRootOccurrencePrivateProvider : public QORBaseUnknown {
 public:
  // The root references and, in the same order, their root occurrences.
  virtual HRESULT SetRootOccurrences(const QORListValQORBaseUnknown_var& rootReferences,
                                     const QORListValQORBaseUnknown_var& rootOccurrences) = 0;

 protected:
  ~PLMIRootOccurrencePrivateProvider() override = default;
};

QOR_DECLARE_VAR(PLMIRootOccurrencePrivateProvider);
