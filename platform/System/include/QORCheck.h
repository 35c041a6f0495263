// Check reporters of the platform: a failed precondition is reported with
// the expression text, the source name and line, and an optional message.
// The caller decides what to do next; the reporters never end the process.
#pragma once

#include <string>
#include <vector>

#include "QORTypes.h"

// A null pointer where one was required.
QOR_SYSTEM_API void Check_Pointer_Failed__(const char* expression, const char* source, int line,
                                           const char* message = nullptr);
// A condition that was false where it had to be true.
QOR_SYSTEM_API void Check_TRUE_Failed__(const char* expression, const char* source, int line,
                                        const char* message = nullptr);

// Test hook: while recording, every report is also kept here so that a test
// can see what was reported. Off until a test starts it.
struct QORCheckReport {
  enum class Kind { Pointer, True };
  Kind kind;
  std::string expression;
  std::string source;
  int line;
  std::string message;
};

class QOR_SYSTEM_API QORCheckTestLog {
 public:
  // Starts recording (and forgets what was recorded before).
  static void Start();
  static void Stop();
  static std::vector<QORCheckReport> Reports();

 private:
  QORCheckTestLog() = delete;
};
