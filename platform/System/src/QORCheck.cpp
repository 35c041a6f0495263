/*
 * Prints each failed check to stderr and, while a test log is recording, also keeps it as a
 * report, with one mutex guarding the log that both sides share.
 */
#include "QORCheck.h"

#include <cstdio>
#include <mutex>

namespace {

struct Log {
  std::mutex mutex;
  bool recording = false;
  std::vector<QORCheckReport> reports;
};

Log& TheLog() {
  // Built on first use, so a check that fails while another file's statics are initialised finds
  // it ready.
  static Log log;
  return log;
}

void Report(QORCheckReport::Kind kind, const char* expression, const char* source, int line,
            const char* message) {
  const char* what = kind == QORCheckReport::Kind::Pointer ? "null pointer" : "false condition";
  // Null texts print as empty, and the second colon appears only with a message: "Check failed
  // (null pointer): p at a.cpp:12" has none.
  std::fprintf(stderr, "Check failed (%s): %s at %s:%d%s%s\n", what, expression ? expression : "",
               source ? source : "", line, message ? ": " : "", message ? message : "");
  std::fflush(stderr);
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (log.recording)
    log.reports.push_back(
        {kind, expression ? expression : "", source ? source : "", line, message ? message : ""});
}

}  // namespace

void Check_Pointer_Failed__(const char* expression, const char* source, int line, const char* message) {
  Report(QORCheckReport::Kind::Pointer, expression, source, line, message);
}

void Check_TRUE_Failed__(const char* expression, const char* source, int line, const char* message) {
  Report(QORCheckReport::Kind::True, expression, source, line, message);
}

void QORCheckTestLog::Start() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.recording = true;
  // A new recording starts empty, whereas Stop leaves the reports in place to be read afterwards.
  log.reports.clear();
}

void QORCheckTestLog::Stop() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.recording = false;
}

std::vector<QORCheckReport> QORCheckTestLog::Reports() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  // The copy is made under the lock, so later failures do not change what the caller holds.
  return log.reports;
}
