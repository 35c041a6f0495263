// Replays inputs through a fuzz target without libFuzzer: every file given,
// and every file of every folder given (in name order), goes once through
// LLVMFuzzerTestOneInput. A crash or a sanitizer report fails the run; so
// does finding no input at all, which would hide a lost corpus.
//
// QOR_REPLAY_TIMER_US=N raises a timer signal every N microseconds, its
// handler installed without SA_RESTART as libFuzzer's is: system calls the
// target makes are interrupted (EINTR) as they are, rarely, under the fuzzer.
#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

void IgnoreTimerSignal(int) {}

bool StartTimerSignal(const char* microseconds) {
  char* end = nullptr;
  const long us = std::strtol(microseconds, &end, 10);
  if (end == microseconds || *end != '\0' || us <= 0 || us >= 1000000) return false;
  struct sigaction action = {};
  action.sa_handler = IgnoreTimerSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  if (sigaction(SIGALRM, &action, nullptr) != 0) return false;
  const itimerval every = {{0, us}, {0, us}};
  return setitimer(ITIMER_REAL, &every, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  if (const char* timer = std::getenv("QOR_REPLAY_TIMER_US"); timer && !StartTimerSignal(timer)) {
    std::fprintf(stderr, "replay: QOR_REPLAY_TIMER_US=%s is not a number of microseconds below a second\n", timer);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path given = argv[i];
    std::error_code ec;
    if (fs::is_directory(given, ec)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(given, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(given, ec)) {
      inputs.push_back(given);
    } else {
      std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", argv[i]);
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no input\n");
    return 2;
  }
  for (const fs::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
      return 2;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), data.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  }
  std::fprintf(stderr, "replay: %zu inputs ran\n", inputs.size());
  return 0;
}
