/*
 * Implements an event that stays signaled, waking every waiter, until it is reset.
 */
#include "QOREvent.h"

#include <chrono>

QOREvent::~QOREvent() = default;

void QOREvent::Signal() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signaled_ = true;
  }
  cv_.notify_all();
}

void QOREvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signaled_ = false;
}

bool QOREvent::Wait(unsigned timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The flag is tested before sleeping, so a timeout of 0 only polls, and a spurious wake-up does
  // not end the wait.
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signaled_; });
}

bool QOREvent::IsSignaled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return signaled_;
}
