// The command libraries' JSON inputs as a client could send them: script
// lines, each a request (library, command, version, input set), run by the
// host's runner against the example product store, as brelhost runs them.
// The store is seeded once; after each input the session is closed and
// disconnected so the next input starts from no session.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "BrelHostRunner.h"
#include "ExampleProductStore.h"

namespace {

std::string folder;
BrelHostRunner* runner = nullptr;

// Only the command libraries: a request never loads any other library.
const std::set<std::string> kLibraries = {"OrrinSessionServer", "OrrinEngCoreModelServer", "OrrinAuthoringServer",
                                          "LumoCSGenUXOperations"};
constexpr int kMaxLines = 16;

void RunLine(std::string_view line) {
  BrelCommandRequest request;
  std::string error;
  if (FAILED(BrelHostRunner::ParseRequest(line, request, error))) return;
  if (!kLibraries.count(request.library)) return;
  std::ostringstream out;
  runner->Run(request, out, error);
  // For writing seeds: what each command answered.
  static const bool verbose = std::getenv("QOR_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "%s%s\n", out.str().c_str(), error.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qor-fuzz-commands-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  folder = pattern;
  std::string error;
  if (FAILED(ExampleProductStore::Seed(folder, error))) {
    std::fprintf(stderr, "commands: cannot seed the store: %s\n", error.c_str());
    std::abort();
  }
  // The test provider's folder and account, as the main job sets them.
  setenv("NORB_VEXT_TSTPROVIDER", folder.c_str(), 1);
  setenv("VEXTTarvikUser", ExampleProductStore::kUser, 1);
  setenv("VEXTTarvikPasswd", ExampleProductStore::kPassword, 1);
  runner = new BrelHostRunner;
  std::string loadError;
  // Registers the engineering model's open filter before any open, as the
  // main job's --load does.
  runner->GetLoader().Load("OrrinEngCoreModelServer", loadError);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!runner) LLVMFuzzerInitialize(nullptr, nullptr);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (int lines = 0; start < text.size() && lines < kMaxLines; ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    RunLine(text.substr(start, end - start));
    start = end + 1;
  }
  RunLine(R"({"library": "OrrinSessionServer", "command": "OrrinSessionClose", "version": 1})");
  RunLine(R"({"library": "OrrinSessionServer", "command": "OrrinSessionDisconnect", "version": 1})");
  return 0;
}
