/*
 * Keeps one set of test settings and records for the whole process. The setters store codes and
 * counts, the library reads them through OvnHooks(), and the getters report what it recorded. A
 * setting stays in force until it is set again or Reset restores the defaults, which also clears
 * the call count and the builder's record.
 */
#include "OvnTestHooks.h"

#include "OvnParameters.h"
#include "OvnTestHooksState.h"

OvnTestHooksState& OvnHooks() {
  static OvnTestHooksState state;
  return state;
}

void OvnTestHooks::FailSceneBuilder(SceneBuilderStep step, HRESULT code) {
  switch (step) {
    case SceneBuilderStep::GetBuilder:
      OvnHooks().getBuilderFault = code;
      break;
    case SceneBuilderStep::Create:
      OvnHooks().createFault = code;
      break;
    case SceneBuilderStep::Delete:
      OvnHooks().deleteFault = code;
      break;
  }
}

void OvnTestHooks::FailViewModelConversion(HRESULT code) { OvnHooks().conversionFault = code; }

void OvnTestHooks::SetViewModelConversionCount(int count) { OvnHooks().conversionCount = count; }

void OvnTestHooks::SetSelectionConversionResult(HRESULT code) { OvnHooks().selectionConversionResult = code; }

void OvnTestHooks::SetSelectionConversionCount(int count) { OvnHooks().selectionConversionCount = count; }

int OvnTestHooks::GetSelectionConversionCalls() { return OvnHooks().selectionConversionCalls; }

std::vector<OvnTestHooks::SceneBuilderCall> OvnTestHooks::GetSceneBuilderCalls() {
  return OvnHooks().builderCalls;
}

void OvnTestHooks::SetMaxAnswerBytes(size_t most) { OvnHooks().maxAnswerBytes = most; }

void OvnTestHooks::Reset() { OvnHooks() = OvnTestHooksState(); }

namespace Ovn {

size_t MaxAnswerBytes() {
  // 0 means no lowered limit: 0 gives kMaxWireBytes, while 1000 gives 1000.
  const size_t lowered = OvnHooks().maxAnswerBytes;
  return lowered ? lowered : kMaxWireBytes;
}

}  // namespace Ovn
