/*
 * Keeps one process-wide atomic flag; any non-zero argument becomes 1.
 */
#include "QORGDIPlusResourceManager.h"

#include <atomic>

namespace {
std::atomic<int> activated{0};
}  // namespace

void QORGDIPlus_RM_SetActivation(int on) { activated = on ? 1 : 0; }
int QORGDIPlus_RM_IsActivated() { return activated; }
