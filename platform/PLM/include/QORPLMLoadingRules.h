// Loading rules of an open: the predefined load mode given to every
// representation reference it loads (see QORIPLMNavRepReference).
#pragma once

#include "QORPLMExport.h"

class QOR_PLM_API QORPLMLoadingRules {
 public:
  // The predefined modes of the session's opens.
  static constexpr int kEditLoadMode = 5;
  static constexpr int kVisualizationLoadMode = 1;

  // Any number is kept; an open refuses one outside 0..5 (E_INVALIDARG).
  explicit QORPLMLoadingRules(int predefinedLoadMode = kVisualizationLoadMode)
      : predefinedLoadMode_(predefinedLoadMode) {}
  int GetPredefinedLoadMode() const { return predefinedLoadMode_; }

 private:
  int predefinedLoadMode_;
};
