// The state behind OvnTestHooks, read by the builder and the factories
// (private to the library).
#pragma once

#include <cstddef>
#include <vector>

#include "OvnTestHooks.h"

struct OvnTestHooksState {
  HRESULT getBuilderFault = S_OK;
  HRESULT createFault = S_OK;
  HRESULT deleteFault = S_OK;
  HRESULT conversionFault = S_OK;
  int conversionCount = 0;
  HRESULT selectionConversionResult = S_OK;
  int selectionConversionCount = 0;
  int selectionConversionCalls = 0;
  size_t maxAnswerBytes = 0;  // 0: Ovn::kMaxWireBytes
  std::vector<OvnTestHooks::SceneBuilderCall> builderCalls;
};

OvnTestHooksState& OvnHooks();
