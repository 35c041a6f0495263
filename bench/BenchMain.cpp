#include "BenchMain.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qorbench {
namespace {

// Hands every call to the reporter the command line asked for and counts
// the runs that reported an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit ErrorCountingReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner)
      : inner_(std::move(inner)) {}

  bool ReportContext(const Context& context) override {
    inner_->SetOutputStream(&GetOutputStream());
    inner_->SetErrorStream(&GetErrorStream());
    return inner_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) failed_.push_back(run.benchmark_name() + ": " + run.error_message);
    inner_->ReportRuns(runs);
  }
  void Finalize() override { inner_->Finalize(); }

  const std::vector<std::string>& Failed() const { return failed_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
  std::vector<std::string> failed_;
};

// The display format named by --benchmark_format: JSON, or the console's.
std::unique_ptr<benchmark::BenchmarkReporter> DisplayReporter(int argc, char** argv) {
  constexpr char kFlag[] = "--benchmark_format=";
  std::string format = "console";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) format = argv[i] + sizeof kFlag - 1;
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
  return std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO)
                                                          ? benchmark::ConsoleReporter::OO_Defaults
                                                          : benchmark::ConsoleReporter::OO_Tabular);
}

}  // namespace

int RunBenchmarks(int argc, char** argv, void (*end)()) {
  ErrorCountingReporter reporter(DisplayReporter(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  if (end) end();
  benchmark::Shutdown();
  for (const std::string& failure : reporter.Failed()) std::fprintf(stderr, "FAILED %s\n", failure.c_str());
  if (!reporter.Failed().empty()) return 1;
  if (ran == 0) {
    std::fprintf(stderr, "no benchmark matched the filter\n");
    return 2;
  }
  return 0;
}

}  // namespace qorbench
