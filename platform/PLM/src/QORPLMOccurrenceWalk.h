// The one walk of an occurrence tree: pre-order, in sibling order, each list
// of children brought up to date as it is read. The occurrences still to
// visit are kept on the heap, not on the call stack: a tree is as deep as
// its stored structure.
#pragma once

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "QORIPLMNavOccurrence.h"

// What the walk does after visiting an occurrence.
enum class QORPLMWalkStep { Below, Over, Stop };

// Calls visit(occurrence, step) on root and the tree below it; visit sets
// step (Below by default): Over passes over what is below that occurrence,
// Stop ends the walk. S_OK; the first failure of visit or of a listing
// (then the walk ends); E_OUTOFMEMORY.
template <class Visit>
HRESULT QORPLMWalkOccurrences(QORIPLMNavOccurrence* root, Visit&& visit) {
  try {
    std::vector<QORIPLMNavOccurrence_var> pending{QORIPLMNavOccurrence_var(root)};
    while (!pending.empty()) {
      const QORIPLMNavOccurrence_var next = std::move(pending.back());
      pending.pop_back();
      if (!next) continue;
      QORPLMWalkStep step = QORPLMWalkStep::Below;
      RETURN_IF_FAILED(visit(next.get(), step));
      if (step == QORPLMWalkStep::Stop) return S_OK;
      if (step == QORPLMWalkStep::Over) continue;
      std::vector<QORIPLMNavOccurrence_var> children;
      RETURN_IF_FAILED(next->ListChildOccurrences(children));
      std::move(children.rbegin(), children.rend(), std::back_inserter(pending));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
