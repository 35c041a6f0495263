#include "BenchMain.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorbench {
namespace {

// The failures of every run, whichever of them the reporters show.
using FailureList = std::vector<std::string>;

// Hands the runs to the reporter the command line asked for, only the
// aggregates when asked so, and notes every run that reported an error in
// failures (when given). Google Benchmark itself would hand an
// aggregates-only reporter no repetition at all, and a repetition that
// failed leaves no trace in the aggregates.
class FailureNotingReporter : public benchmark::BenchmarkReporter {
 public:
  FailureNotingReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, bool aggregatesOnly,
                        FailureList* failures)
      : inner_(std::move(inner)), aggregatesOnly_(aggregatesOnly), failures_(failures) {}

  bool ReportContext(const Context& context) override {
    inner_->SetOutputStream(&GetOutputStream());
    inner_->SetErrorStream(&GetErrorStream());
    return inner_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (failures_ && run.error_occurred) failures_->push_back(run.benchmark_name() + ": " + run.error_message);
      if (!aggregatesOnly_ || run.run_type == Run::RT_Aggregate) shown.push_back(run);
    }
    if (!shown.empty()) inner_->ReportRuns(shown);
  }
  void Finalize() override { inner_->Finalize(); }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
  bool aggregatesOnly_;
  FailureList* failures_;
};

// What the command line says of the reporters. The aggregates-only flags are
// taken out of the arguments Google Benchmark sees, so that every run reaches
// the reporters and the failures are counted from all of them.
struct ReportOptions {
  std::string displayFormat = "console";
  std::string fileFormat = "json";
  bool hasOutputFile = false;
  bool reportAggregatesOnly = false;
  bool displayAggregatesOnly = false;
};

// Google Benchmark's spelling of a true flag value; a bare flag is true.
bool IsTrue(std::string_view value) {
  for (const char* yes : {"", "=1", "=t", "=T", "=true", "=True", "=TRUE", "=y", "=Y", "=yes", "=Yes", "=YES",
                          "=on", "=On", "=ON"})
    if (value == yes) return true;
  return false;
}

ReportOptions TakeReportOptions(int& argc, char** argv) {
  ReportOptions options;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view flag, std::string_view& rest) {
      if (arg.substr(0, flag.size()) != flag) return false;
      rest = arg.substr(flag.size());
      return rest.empty() || rest[0] == '=';
    };
    std::string_view rest;
    if (value("--benchmark_report_aggregates_only", rest)) {
      options.reportAggregatesOnly = IsTrue(rest);
      continue;
    }
    if (value("--benchmark_display_aggregates_only", rest)) {
      options.displayAggregatesOnly = IsTrue(rest);
      continue;
    }
    if (value("--benchmark_format", rest) && !rest.empty()) options.displayFormat = rest.substr(1);
    if (value("--benchmark_out_format", rest) && !rest.empty()) options.fileFormat = rest.substr(1);
    if (value("--benchmark_out", rest) && rest.size() > 1) options.hasOutputFile = true;
    argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  return options;
}

std::unique_ptr<benchmark::BenchmarkReporter> ReporterFor(const std::string& format, bool display) {
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (format == "csv") return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
  if (!display) return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
  return std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO)
                                                          ? benchmark::ConsoleReporter::OO_Defaults
                                                          : benchmark::ConsoleReporter::OO_Tabular);
}

}  // namespace

int RunBenchmarks(int argc, char** argv, void (*end)()) {
  const ReportOptions options = TakeReportOptions(argc, argv);
  FailureList failures;
  FailureNotingReporter display(ReporterFor(options.displayFormat, true),
                                options.reportAggregatesOnly || options.displayAggregatesOnly, &failures);
  FailureNotingReporter file(ReporterFor(options.fileFormat, false), options.reportAggregatesOnly, nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  size_t ran = 0;
  try {
    ran = options.hasOutputFile ? benchmark::RunSpecifiedBenchmarks(&display, &file)
                                : benchmark::RunSpecifiedBenchmarks(&display);
  } catch (const std::exception& e) {
    // A benchmark that throws ends the program with a message, not an abort.
    std::fprintf(stderr, "FAILED a benchmark threw: %s\n", e.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "FAILED a benchmark threw\n");
    return 1;
  }
  if (end) end();
  benchmark::Shutdown();
  for (const std::string& failure : failures) std::fprintf(stderr, "FAILED %s\n", failure.c_str());
  if (!failures.empty()) return 1;
  if (ran == 0) {
    std::fprintf(stderr, "no benchmark matched the filter\n");
    return 2;
  }
  return 0;
}

}  // namespace qorbench
