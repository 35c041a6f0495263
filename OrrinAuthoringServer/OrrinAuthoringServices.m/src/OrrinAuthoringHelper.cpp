#include "OrrinAuthoringHelper.h"

#include "QORIOccurrenceServices.h"
#include "QORIPLMNavOccurrence.h"

OrrinAuthoringHelper::OrrinAuthoringHelper() = default;

OrrinAuthoringHelper::~OrrinAuthoringHelper() = default;

HRESULT OrrinAuthoringHelper::Synchronize(QORIPLMNavOccurrence* occurrence) {
  if (!occurrence) return S_OK;
  // Held for the whole call: the synchronisation may drop the last other
  // reference of an occurrence whose instance was removed.
  occurrence->AddRef();
  QORIPLMNavOccurrence_var held;
  held.attach(occurrence);
  QORIOccurrenceServices_var services;
  if (FAILED(QORGetOccurrenceServices(*services.put())) || !services) return S_OK;
  return services->SynchronizeOccurrence(held, 0);
}
