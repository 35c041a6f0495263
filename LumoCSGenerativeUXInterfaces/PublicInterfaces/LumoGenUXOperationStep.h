// The step of a generative-UX request that an integration is asked to process.
#pragma once

namespace LumoGenUX {

enum OperationStep : int {
  Begin = 0,    // begin step of an iterative operation
  Do = 1,       // do step of an iterative operation
  End = 2,      // end step of an iterative operation
  Execute = 3,  // one-shot step of a basic or read-only operation
};

}  // namespace LumoGenUX
