// Test-only extension library: what the engineering model server provides on
// the late type of a model's root, reduced to what the session's main road
// needs. Loaded by name by the tests that open a model for real; while it is
// loaded, every reference root answers OrrinISessionOpenFilter (accepting by
// default) and OrrinISessionModelProvider (its root occurrence and path).
#pragma once

#include <cstdint>

#define ORRIN_SESSION_TEST_EXTENSION_API extern "C" __attribute__((visibility("default")))

inline constexpr const char* kOrrinSessionTestExtensionLibrary = "OrrinSessionTestExtension";

// How Filter answers from now on: its code, the accepted flag, and whether it
// records a refusal ("TestRootRefused", severity 0) in the collector it gets.
ORRIN_SESSION_TEST_EXTENSION_API void OrrinSessionTestExtensionSetFilter(int32_t code, bool accepted,
                                                                         bool recordRefusal);
// The edit mode of the last Filter call: 1 edit, 0 visualization, -1 none yet.
ORRIN_SESSION_TEST_EXTENSION_API int OrrinSessionTestExtensionLastFilterEditMode();
// How many times PrepareRootVisualization ran.
ORRIN_SESSION_TEST_EXTENSION_API int OrrinSessionTestExtensionPrepareCount();

// The library stays loaded for the rest of the process, as the host keeps
// libraries: a test that ends takes its extensions out of the dictionary
// and forgets the answers and counts; a test that loads it puts them back.
ORRIN_SESSION_TEST_EXTENSION_API void OrrinSessionTestExtensionRegister();
ORRIN_SESSION_TEST_EXTENSION_API void OrrinSessionTestExtensionUnregister();
