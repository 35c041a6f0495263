/*
 * Hands out one shared manager, created on first request and never deleted, or null while the test
 * switch is on. Commits are counted and logged, their arguments ignored.
 */
#include "QORVisManager.h"

#include "QORViewerCallLog.h"

namespace {
bool unavailable = false;
}  // namespace

QORVisManager* QORVisManager::GetVisManager() {
  static auto* manager = new QORVisManager;
  return unavailable ? nullptr : manager;
}

void QORVisManager::SetUnavailableForTest(bool on) { unavailable = on; }

void QORVisManager::Commit(const QORModify&, QORBaseUnknown*) {
  ++commits_;
  QORViewerCallLog::Record("VisManager Commit");
}

const IID IID_QORIModelEvents = {
    0x7d3e5a12, 0x41c2, 0x4f8b, {0x9a, 0x61, 0x2c, 0x5d, 0x80, 0x13, 0x6e, 0x03}};

QORIModelEvents::~QORIModelEvents() = default;
