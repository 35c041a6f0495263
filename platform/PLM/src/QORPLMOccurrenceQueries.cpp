#include "QORPLMOccurrenceQueries.h"

#include <new>

#include "QORIPLMNavInstance.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceWalk.h"

HRESULT QORPLMOccurrenceQueries::ListOccurrences(QORIPLMComponent* component,
                                                 QORIPLMNavOccurrence* rootOccurrence,
                                                 QORListValQORBaseUnknown_var& occurrences) {
  QORPLMComponentCore* wanted = QORPLMCoreOf(component);
  if (!wanted || !rootOccurrence) return E_INVALIDARG;
  const bool reference = wanted->Kind() == QORPLMComponentKind::Reference;
  if (!reference && wanted->Kind() != QORPLMComponentKind::Instance) return E_INVALIDARG;
  bool found = false;
  auto visit = [&](QORIPLMNavOccurrence* occurrence, QORPLMWalkStep&) -> HRESULT {
    QORPLMComponentCore* shown = nullptr;
    if (reference) {
      QORIPLMNavReference_var held;
      if (SUCCEEDED(occurrence->GetReference(*held.put()))) shown = QORPLMCoreOf(held.get());
    } else {
      QORIPLMNavInstance_var held;
      if (occurrence->GetInstance(*held.put()) == S_OK) shown = QORPLMCoreOf(held.get());
    }
    if (shown != wanted) return S_OK;
    try {
      occurrences.emplace_back(occurrence);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    found = true;
    return S_OK;
  };
  RETURN_IF_FAILED(QORPLMWalkOccurrences(rootOccurrence, visit));
  return found ? S_OK : S_FALSE;
}

HRESULT QORPLMOccurrenceQueries::ListRepOccurrences(QORIPLMComponent* component,
                                                    QORIPLMNavOccurrence* rootOccurrence,
                                                    QORListValQORBaseUnknown_var& repOccurrences) {
  QORPLMComponentCore* wanted = QORPLMCoreOf(component);
  if (!wanted || !rootOccurrence) return E_INVALIDARG;
  const bool repReference = wanted->Kind() == QORPLMComponentKind::RepReference;
  if (!repReference && wanted->Kind() != QORPLMComponentKind::RepInstance) return E_INVALIDARG;
  bool found = false;
  auto visit = [&](QORIPLMNavOccurrence* occurrence, QORPLMWalkStep&) -> HRESULT {
    std::vector<QORIPLMNavRepOccurrence_var> reps;
    RETURN_IF_FAILED(occurrence->ListRepOccurrences(reps));
    for (const QORIPLMNavRepOccurrence_var& rep : reps) {
      QORPLMComponentCore* shown = nullptr;
      if (repReference) {
        QORIPLMNavRepReference_var held;
        if (SUCCEEDED(rep->GetRepReference(*held.put()))) shown = QORPLMCoreOf(held.get());
      } else {
        QORIPLMNavRepInstance_var held;
        if (SUCCEEDED(rep->GetRepInstance(*held.put()))) shown = QORPLMCoreOf(held.get());
      }
      if (shown != wanted) continue;
      try {
        repOccurrences.emplace_back(rep.get());
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
      found = true;
    }
    return S_OK;
  };
  RETURN_IF_FAILED(QORPLMWalkOccurrences(rootOccurrence, visit));
  return found ? S_OK : S_FALSE;
}
