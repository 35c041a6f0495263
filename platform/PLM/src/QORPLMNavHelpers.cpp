/*
 * Looks up an occurrence's root; a null occurrence or a failed lookup gives null.
 */
#include "QORPLMNavHelpers.h"

QORIPLMNavOccurrence_var QORPLMNavHelpers::GetRootOccurrence(QORIPLMNavOccurrence* occurrence) {
  QORIPLMNavOccurrence_var root;
  if (occurrence && FAILED(occurrence->GetRootOccurrence(*root.put()))) root.reset();
  return root;
}
