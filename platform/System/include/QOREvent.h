// A manual-reset event: Signal wakes every waiter now and later.
#pragma once

#include <condition_variable>
#include <mutex>

#include "QORTypes.h"

class QOR_SYSTEM_API QOREvent {
 public:
  QOREvent() = default;
  QOREvent(const QOREvent&) = delete;
  QOREvent& operator=(const QOREvent&) = delete;
  virtual ~QOREvent();
  virtual void Signal();
  virtual void Reset();
  // Waits until signalled; false when timeoutMs passed first.
  virtual bool Wait(unsigned timeoutMs);
  bool IsSignaled() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool signaled_ = false;
};
