// Test command library: commands on the three operation bases whose every
// step is steered by a JSON script in the string input "test_script", so that
// tests can drive each branch of the execute cycle through the host's road.
//
// Script members (all optional):
//   "returns":  {"<step>": code, ...}   the step returns code instead of its own result
//   "throw":    {"step": "<step>", "kind": "std" | "contract" | "other",
//                "message": text, "messageBytes": [byte, ...], "line": n}
//   "result":   text                    the output step serialises text instead of its own result
//   "errors":   [{"severity", "msgCatalog", "msgId", "msgNLS", "additionalData"}, ...]
//               recorded by the work step when the collector exists (version above 1)
//   "skipVMUpdate": bool                set by the work step (basic command)
//   "diagnosticCode": code              returned by ProcessDiagnostic after the base's work
//   "readObject":  {"name", "type"}     the input step reads a typed OrrinTestPoint
//   "writeObject": {"name", "type"}     the output step writes the point read (or (0,0,0))
// Steps are named after the operation's virtual functions ("ProcessInput",
// "DoExecute", "ProcessOutput", "ProcessDiagnostic", "DoBegin", ...).
// Without a script, the input step parses "param_input" (when present) as JSON
// and fails with E_FAIL on malformed text; the work step returns S_OK; the
// output step writes {"status_test": true} as "result_output".
#pragma once

#include "BrelOperations.h"

#define ORRIN_TEST_COMMANDS_API extern "C" __attribute__((visibility("default")))

// The point type the library registers serialisers for, under "OrrinTestPoint".
struct OrrinTestPoint {
  double x = 0, y = 0, z = 0;
};

// Test hook: the steps a command of this library ran so far, comma-separated,
// or null when op is not one of its commands. Valid until the next step.
ORRIN_TEST_COMMANDS_API const char* OrrinTestCommandsStepLog(const BrelOperation* op);
