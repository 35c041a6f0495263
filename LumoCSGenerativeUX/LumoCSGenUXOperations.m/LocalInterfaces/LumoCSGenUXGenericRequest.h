// The one recipe that the generic operations run for each of their entries:
// dispatch the request's contexts to their modelers for one step, then
// (except at the end of an iterative operation) write the modelers' answers.
#pragma once

#include "BrelOperations.h"
#include "LumoGenUXOperationStep.h"
#include "OvnNode.h"
#include "OvnParameters.h"

namespace LumoCSGenUXGenericRequest {

// Runs step over the contexts of in. The answer "dataByContext" goes to out;
// a null out writes no answer. The interrupted state is asked of
// interruptible after the step; a null interruptible is never interrupted.
// Per-context failures show only in the answer; always S_OK.
HRESULT Run(Ovn::Node& node, LumoGenUX::OperationStep step, const Ovn::Parameters& in, Ovn::Parameters* out,
            bool readOnly, const BrelOperation* interruptible);

}  // namespace LumoCSGenUXGenericRequest
