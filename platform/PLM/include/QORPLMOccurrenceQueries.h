// The occurrences that stand for a PLM component in an occurrence tree.
#pragma once

#include "QORIPLMComponent.h"
#include "QORIPLMNavOccurrence.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORPLMOccurrenceQueries {
 public:
  // Appends, in tree order, the occurrences under rootOccurrence (itself
  // included) that show the reference component, or that stand for the
  // instance component. The tree is brought up to date on the way. S_OK when
  // at least one was appended, S_FALSE when none; E_INVALIDARG for null or
  // for a component of another kind.
  static HRESULT ListOccurrences(QORIPLMComponent* component, QORIPLMNavOccurrence* rootOccurrence,
                                 QORListValQORBaseUnknown_var& occurrences);
  // The same for the representation occurrences that stand for the
  // representation instance component, or for the representation instances
  // of the representation reference component.
  static HRESULT ListRepOccurrences(QORIPLMComponent* component, QORIPLMNavOccurrence* rootOccurrence,
                                    QORListValQORBaseUnknown_var& repOccurrences);

 private:
  QORPLMOccurrenceQueries() = delete;
};
