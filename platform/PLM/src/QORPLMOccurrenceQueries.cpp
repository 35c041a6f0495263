#include "QORPLMOccurrenceQueries.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "QORIPLMNavInstance.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORPLMComponentImpl.h"

namespace {

// Calls visit on every occurrence of the tree, in pre-order and sibling
// order; each list of children is brought up to date as it is read.
// The occurrences still to visit are kept here, not on the call stack: a
// tree is as deep as its stored structure.
template <class Visit>
HRESULT Walk(QORIPLMNavOccurrence* occurrence, Visit& visit) {
  try {
    std::vector<QORIPLMNavOccurrence_var> pending{QORIPLMNavOccurrence_var(occurrence)};
    while (!pending.empty()) {
      const QORIPLMNavOccurrence_var next = std::move(pending.back());
      pending.pop_back();
      RETURN_IF_FAILED(visit(next.get()));
      std::vector<QORIPLMNavOccurrence_var> children;
      RETURN_IF_FAILED(next->ListChildOccurrences(children));
      std::move(children.rbegin(), children.rend(), std::back_inserter(pending));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace

HRESULT QORPLMOccurrenceQueries::ListOccurrences(QORIPLMComponent* component,
                                                 QORIPLMNavOccurrence* rootOccurrence,
                                                 QORListValQORBaseUnknown_var& occurrences) {
  QORPLMComponentCore* wanted = QORPLMCoreOf(component);
  if (!wanted || !rootOccurrence) return E_INVALIDARG;
  const bool reference = wanted->Kind() == QORPLMComponentKind::Reference;
  if (!reference && wanted->Kind() != QORPLMComponentKind::Instance) return E_INVALIDARG;
  bool found = false;
  auto visit = [&](QORIPLMNavOccurrence* occurrence) -> HRESULT {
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
  RETURN_IF_FAILED(Walk(rootOccurrence, visit));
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
  auto visit = [&](QORIPLMNavOccurrence* occurrence) -> HRESULT {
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
  RETURN_IF_FAILED(Walk(rootOccurrence, visit));
  return found ? S_OK : S_FALSE;
}
