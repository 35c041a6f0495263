/*
 * Keeps one atomic flag that threads may set and read without a lock; nothing here clears it.
 */
#include "PLMOccurrenceRT.h"

#include <atomic>

namespace {
std::atomic<bool> brokenQueryInterfaceDisabled{false};
}  // namespace

extern "C" void PLMOccurrenceDisableBrokenQueryInterface() { brokenQueryInterfaceDisabled = true; }

extern "C" int PLMOccurrenceIsBrokenQueryInterfaceDisabled() { return brokenQueryInterfaceDisabled ? 1 : 0; }
