/*
 * Finds the occurrences that show a given component in the tree below a root. There are two
 * routes: the queries walk the tree anew for each question, while the index walks it once in Build
 * and then answers from a map. Both reduce the component to its core and match by the core's
 * address, and both refuse a component of the wrong kind with E_INVALIDARG. Results are appended
 * to the caller's list in the order of the walk, and S_FALSE means that nothing was added.
 */
#include "QORPLMOccurrenceQueries.h"

#include <new>

#include "QORIPLMNavInstance.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceIndex.h"
#include "QORPLMOccurrenceWalk.h"

namespace {

// The reference an occurrence shows, or the instance it stands for; null
// when it has none.
QORPLMComponentCore* ShownReference(QORIPLMNavOccurrence* occurrence) {
  QORIPLMNavReference_var held;
  // The core is handed out without a reference of its own, since held lets go on return. Use it to
  // compare or as a key, not to keep the component alive.
  return SUCCEEDED(occurrence->GetReference(*held.put())) ? QORPLMCoreOf(held.get()) : nullptr;
}
QORPLMComponentCore* ShownInstance(QORIPLMNavOccurrence* occurrence) {
  QORIPLMNavInstance_var held;
  // Only S_OK counts here, where the other three accept any success code: a root occurrence stands
  // for no instance and must not yield a core.
  return occurrence->GetInstance(*held.put()) == S_OK ? QORPLMCoreOf(held.get()) : nullptr;
}
QORPLMComponentCore* ShownRepReference(QORIPLMNavRepOccurrence* rep) {
  QORIPLMNavRepReference_var held;
  return SUCCEEDED(rep->GetRepReference(*held.put())) ? QORPLMCoreOf(held.get()) : nullptr;
}
QORPLMComponentCore* ShownRepInstance(QORIPLMNavRepOccurrence* rep) {
  QORIPLMNavRepInstance_var held;
  return SUCCEEDED(rep->GetRepInstance(*held.put())) ? QORPLMCoreOf(held.get()) : nullptr;
}

// The core of component when it is of one of the two kinds; null otherwise.
QORPLMComponentCore* CoreOfKind(QORIPLMComponent* component, QORPLMComponentKind first,
                                QORPLMComponentKind second) {
  QORPLMComponentCore* core = QORPLMCoreOf(component);
  // Testing core first lets a null or foreign component end as null, which the callers turn into
  // E_INVALIDARG.
  return core && (core->Kind() == first || core->Kind() == second) ? core : nullptr;
}

}  // namespace

// Walks the whole tree and compares each occurrence with the wanted core. Entries already in the
// list are kept, and when the walk fails midway the matches added so far stay in it, so a caller
// must look at the result before using the list.
HRESULT QORPLMOccurrenceQueries::ListOccurrences(QORIPLMComponent* component,
                                                 QORIPLMNavOccurrence* rootOccurrence,
                                                 QORListValQORBaseUnknown_var& occurrences) {
  QORPLMComponentCore* wanted =
      CoreOfKind(component, QORPLMComponentKind::Reference, QORPLMComponentKind::Instance);
  if (!wanted || !rootOccurrence) return E_INVALIDARG;
  // The kind settles which getter is compared: a reference matches each occurrence that shows it,
  // an instance only those that stand for that very instance.
  const bool reference = wanted->Kind() == QORPLMComponentKind::Reference;
  bool found = false;
  auto visit = [&](QORIPLMNavOccurrence* occurrence, QORPLMWalkStep&) -> HRESULT {
    // The step stays at Below whether or not this one matches, so the walk also looks beneath a
    // match.
    if ((reference ? ShownReference(occurrence) : ShownInstance(occurrence)) != wanted) return S_OK;
    try {
      occurrences.emplace_back(occurrence);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    found = true;
    return S_OK;
  };
  RETURN_IF_FAILED(QORPLMWalkOccurrences(rootOccurrence, visit));
  // A flag is needed because the list may have held entries before the call, so its size does not
  // tell whether this walk found something.
  return found ? S_OK : S_FALSE;
}

// The same walk, but the matches are the representation occurrences listed under each visited
// occurrence. A representation reference shown under three occurrences gives three entries.
HRESULT QORPLMOccurrenceQueries::ListRepOccurrences(QORIPLMComponent* component,
                                                    QORIPLMNavOccurrence* rootOccurrence,
                                                    QORListValQORBaseUnknown_var& repOccurrences) {
  QORPLMComponentCore* wanted =
      CoreOfKind(component, QORPLMComponentKind::RepReference, QORPLMComponentKind::RepInstance);
  if (!wanted || !rootOccurrence) return E_INVALIDARG;
  const bool repReference = wanted->Kind() == QORPLMComponentKind::RepReference;
  bool found = false;
  auto visit = [&](QORIPLMNavOccurrence* occurrence, QORPLMWalkStep&) -> HRESULT {
    std::vector<QORIPLMNavRepOccurrence_var> reps;
    // A listing that fails ends the whole walk with its error; the result is never a silently
    // shortened S_OK.
    RETURN_IF_FAILED(occurrence->ListRepOccurrences(reps));
    for (const QORIPLMNavRepOccurrence_var& rep : reps) {
      if ((repReference ? ShownRepReference(rep.get()) : ShownRepInstance(rep.get())) != wanted) continue;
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

// Takes a snapshot: edits made to the tree afterwards are not seen until Build runs again.
// Clearing before the argument check means that a null root also leaves the index empty instead of
// answering for the previous tree.
HRESULT QORPLMOccurrenceIndex::Build(QORIPLMNavOccurrence* rootOccurrence) {
  byComponent_.clear();
  if (!rootOccurrence) return E_INVALIDARG;
  auto add = [this](const QORPLMComponentCore* shown, QORBaseUnknown* occurrence) {
    // Without this test every root, having no instance, would be filed under a null key.
    if (shown) byComponent_[shown].emplace_back(occurrence);
  };
  auto visit = [&](QORIPLMNavOccurrence* occurrence, QORPLMWalkStep&) -> HRESULT {
    std::vector<QORIPLMNavRepOccurrence_var> reps;
    RETURN_IF_FAILED(occurrence->ListRepOccurrences(reps));
    try {
      // Each occurrence is filed under both its reference and its instance. If root R holds
      // reference P twice, through instances a and b, the map gets one entry for R, two for P, and
      // one each for a and b.
      add(ShownReference(occurrence), occurrence);
      add(ShownInstance(occurrence), occurrence);
      for (const QORIPLMNavRepOccurrence_var& rep : reps) {
        add(ShownRepReference(rep.get()), rep.get());
        add(ShownRepInstance(rep.get()), rep.get());
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  };
  const HRESULT hr = QORPLMWalkOccurrences(rootOccurrence, visit);
  // A partly filled map would answer S_OK with incomplete lists, so a failed walk leaves none of
  // it.
  if (FAILED(hr)) byComponent_.clear();
  return hr;
}

HRESULT QORPLMOccurrenceIndex::ListOccurrences(QORIPLMComponent* component,
                                               QORListValQORBaseUnknown_var& occurrences) const {
  const QORPLMComponentCore* wanted =
      CoreOfKind(component, QORPLMComponentKind::Reference, QORPLMComponentKind::Instance);
  return wanted ? Append(wanted, occurrences) : E_INVALIDARG;
}

HRESULT QORPLMOccurrenceIndex::ListRepOccurrences(QORIPLMComponent* component,
                                                  QORListValQORBaseUnknown_var& repOccurrences) const {
  const QORPLMComponentCore* wanted =
      CoreOfKind(component, QORPLMComponentKind::RepReference, QORPLMComponentKind::RepInstance);
  return wanted ? Append(wanted, repOccurrences) : E_INVALIDARG;
}

// Shared by both lookups. The kinds need no separate maps, because the callers have checked the
// kind and a core's address identifies one component.
HRESULT QORPLMOccurrenceIndex::Append(const QORPLMComponentCore* shown,
                                      QORListValQORBaseUnknown_var& out) const {
  const auto it = byComponent_.find(shown);
  // An index that is empty because Build failed or has not run gives S_FALSE as well, so the
  // caller must have checked Build's result.
  if (it == byComponent_.end()) return S_FALSE;
  try {
    out.insert(out.end(), it->second.begin(), it->second.end());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
