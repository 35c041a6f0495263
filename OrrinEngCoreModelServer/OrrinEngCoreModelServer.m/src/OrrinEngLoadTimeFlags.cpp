#include "OrrinEngLoadTimeFlags.h"

#include "QOREnvironment.h"

namespace {

// Read while the library loads, before any command can run, and never again.
struct OrrinEngLoadTimeFlags {
  bool forceVisuMode = QORGetEnv("OrrinEngForceVisuMode") != nullptr;
  bool noVisuModeFallback = QORGetEnv("OrrinEngNoVisuModeFallback") != nullptr;
};

const OrrinEngLoadTimeFlags flags;

}  // namespace

bool OrrinEngIsForceVisuMode() { return flags.forceVisuMode; }

bool OrrinEngIsNoVisuModeFallback() { return flags.noVisuModeFallback; }
