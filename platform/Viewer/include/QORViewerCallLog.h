// Test hook: a log of the kernel operations the viewers and the
// visualization manager receive, in call order, so tests can see what was
// pushed and in which order. Off (records nothing) until enabled.
#pragma once

#include <string>
#include <vector>

#include "QORViewerExport.h"

class QOR_VIEWER_API QORViewerCallLog {
 public:
  static void Enable(bool on);
  static void Record(const std::string& entry);
  static const std::vector<std::string>& Entries();
  static void Clear();

 private:
  QORViewerCallLog() = delete;
};
