// Test-only command library for the host's tests. Commands:
//   HostEcho  (read-only) writes "echo" (input text "text", when given),
//             "session" (the current session's name, or "none") and "runs"
//             (how many HostEcho commands ran in this process); returns the
//             input int "return", or S_OK; publishes the input text
//             "publish" on its input set and again, prefixed by "output ",
//             on its output set.
//   HostSteps (iterative) writes "phase" in each entry; Do fails with E_FAIL
//             when the input bool "failDo" is true.
//   HostThrow (read-only) throws std::runtime_error("thrown by OnCommand")
//             out of OnCommand itself.
// createCommand serves versions 1 and above.
#pragma once

// Commands created and not yet deleted in this process.
extern "C" __attribute__((visibility("default"))) int hostTestLiveCommands();
// Starts HostEcho's count of runs again: the library stays loaded for the
// whole process, so a test that reads the count starts it.
extern "C" __attribute__((visibility("default"))) void hostTestResetEchoRuns();
