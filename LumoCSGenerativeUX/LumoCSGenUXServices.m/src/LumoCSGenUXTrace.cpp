/*
 * Prints a one-line assertion message to standard output when both environment switches are set,
 * and then lets the program go on.
 */
#include "LumoCSGenUXTrace.h"

#include <cstdio>
#include <cstring>

#include "QOREnvironment.h"

namespace {

// Read once as the library loads: switching them later changes nothing.
const bool debugSwitch = QORGetEnv("QORYMTCSDEBUG") != nullptr;
// Being set is what counts, whatever the text of the variable.
const bool outputSwitch = QORGetEnv("TESMOOUTPUT") != nullptr;

const char* BaseName(const char* file) {
  if (!file) return "";
  const char* slash = std::strrchr(file, '/');
  return slash ? slash + 1 : file;
}

}  // namespace

namespace LumoCSGenUXTrace {

bool IsOn() { return debugSwitch && outputSwitch; }

void Report(const char* message, const char* file, int line) {
  if (!IsOn()) return;
  // Large enough for the longest line: 37 fixed characters, 32 of message, 128 of file name and 11
  // for the number make 208, plus the terminator.
  char text[287];
  std::snprintf(text, sizeof text, ">> ASSERTION FAILED %.32s: [File: %.128s : %4d].<<\n",
                message ? message : "", BaseName(file), line);
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace LumoCSGenUXTrace
