// Tells the client, for each object selected in the 3D view, which elements
// the selection could stand for: the feature that owns it and, where it makes
// a difference, the vertex, edge or face itself, each with display names, an
// icon and the selection address to use. The modeler named in the request
// answers for its own objects when it can; otherwise the suggestions are
// built from the feature's alias and the selected B-rep cell.
#pragma once

#include "BrelOperations.h"

class LumoCSGenUXSelectionSuggestionsOperation : public BrelReadOnlyOperation {
 public:
  static constexpr const char* kName = "LumoCSGenUXSelectionSuggestionsOperation";

  explicit LumoCSGenUXSelectionSuggestionsOperation(Ovn::Node& node);

  // Writes "Suggestions" (one {"elements": [...]} text per selection that
  // gave any, without repeats) and "IconsModule". A selection that cannot be
  // read or answered only gives no text. Always S_OK.
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override;
};
