#include "QORPLMDeferredRelease.h"

#include <new>
#include <vector>

namespace {
// The objects waiting for the release that runs on this thread; null when none runs.
thread_local std::vector<QORBaseUnknown*>* tWaiting = nullptr;
}  // namespace

void QORPLMReleaseDeferred(QORBaseUnknown* object) noexcept {
  if (!object) return;
  if (tWaiting) {
    try {
      tWaiting->push_back(object);
      return;
    } catch (const std::bad_alloc&) {
      // Released at once instead: a deeper stack, nothing kept.
    }
    object->Release();
    return;
  }
  std::vector<QORBaseUnknown*> waiting;
  tWaiting = &waiting;
  object->Release();
  while (!waiting.empty()) {
    QORBaseUnknown* next = waiting.back();
    waiting.pop_back();
    next->Release();
  }
  tWaiting = nullptr;
}
