// Trivial 32-bit program: a worker thread and a mutex of the standard library,
// which only the posix flavour of the cross compiler provides.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <thread>

int wmain() {
  std::mutex lock;
  int count = 0;
  std::thread worker([&] {
    std::lock_guard<std::mutex> guard(lock);
    ++count;
  });
  worker.join();
  std::printf("%d %lu\n", count, GetCurrentProcessId());
  return count == 1 ? 0 : 1;
}
