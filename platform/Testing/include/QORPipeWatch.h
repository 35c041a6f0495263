// Tells whether a call opens a named pipe, with no time limit: whoever opens
// one end of a pipe waits there until the other end is opened, so the watch
// keeps opening the other end while the call runs. A call that opens the
// pipe is then let go and seen; one that never opens it ends on its own.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>

namespace qortest {

// The end of the pipe a call is watched for.
enum class PipeEnd { kRead, kWrite };

// Runs call on a thread of its own and puts what it gives in result; true
// when it opened the pipe at path for reading (kRead) or wrote into it
// (kWrite).
template <class Result, class Call>
bool OpensPipe(const std::string& path, PipeEnd end, Call call, Result& result) {
  // A read end of the watch's own lets a writer write without waiting, and
  // keeps what it wrote.
  const int held = end == PipeEnd::kWrite ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  std::future<Result> running = std::async(std::launch::async, call);
  bool opened = false;
  const auto look = [&] {
    // Lets a reader that waits for a writer go on; it then reads nothing.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
      if (end == PipeEnd::kRead) opened = true;  // only a reader lets a writer open
      ::close(writer);
    }
    char buffer[4096];
    if (held >= 0) {
      ssize_t n;
      while ((n = ::read(held, buffer, sizeof buffer)) > 0) opened = true;
      // Nothing to read while some writer has the pipe open.
      if (n < 0 && errno == EAGAIN) opened = true;
    }
  };
  while (running.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) look();
  look();
  result = running.get();
  if (held >= 0) ::close(held);
  return opened;
}

}  // namespace qortest
