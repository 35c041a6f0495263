// The reply channel that the host passes with a command's input. The client
// (through the host, possibly from another thread) asks here to interrupt
// the running command; long operations poll it through IsInterrupted.
#pragma once

#include <atomic>

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

namespace Ovn {

class QOR_OVN_API Channel {
 public:
  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void RequestInterrupt() { interrupted_.store(true); }
  void ClearInterrupt() { interrupted_.store(false); }
  bool IsInterruptRequested() const { return interrupted_.load(); }

 private:
  std::atomic<bool> interrupted_{false};
};

}  // namespace Ovn
