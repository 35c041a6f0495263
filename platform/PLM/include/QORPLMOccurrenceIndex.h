// The occurrences of one occurrence tree, found by the component they stand
// for: one walk of the tree answers any number of questions about it, where
// QORPLMOccurrenceQueries walks the whole tree for each.
#pragma once

#include <unordered_map>

#include "QORIPLMComponent.h"
#include "QORIPLMNavOccurrence.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QORPLMExport.h"

class QORPLMComponentCore;

class QOR_PLM_API QORPLMOccurrenceIndex {
 public:
  // Walks the tree under rootOccurrence (itself included) once, bringing it
  // up to date on the way. S_OK; E_INVALIDARG for null; the walk's failure,
  // or E_OUTOFMEMORY, and then the index is empty.
  HRESULT Build(QORIPLMNavOccurrence* rootOccurrence);

  // What QORPLMOccurrenceQueries::ListOccurrences and ListRepOccurrences
  // answer on the tree as it was built, in the same order and with the same
  // codes (E_INVALIDARG for null or a component of another kind).
  HRESULT ListOccurrences(QORIPLMComponent* component, QORListValQORBaseUnknown_var& occurrences) const;
  HRESULT ListRepOccurrences(QORIPLMComponent* component, QORListValQORBaseUnknown_var& repOccurrences) const;

 private:
  HRESULT Append(const QORPLMComponentCore* shown, QORListValQORBaseUnknown_var& out) const;

  // Per component, the occurrences (or representation occurrences) standing
  // for it, in tree order; each held with a reference.
  std::unordered_map<const QORPLMComponentCore*, QORListValQORBaseUnknown_var> byComponent_;
};
