// Named trace channels. A channel is active when the environment variable of
// its name is set to anything but "" or "0"; the development-stage switch is
// the environment variable QOR_DEVELOPMENT_STAGE, read the same way.
#pragma once

#include <string>

#include "QORTessellationExport.h"

// True in a development build of the platform: traces may be printed.
QOR_TESS_API bool QORDevelopmentStage();

class QOR_TESS_API QORTrace {
 public:
  // output is "STDERR" or "STDOUT" (anything else: standard error);
  // bufferSize bounds one formatted message.
  QORTrace(const char* name, const char* description, const char* output = "STDERR", int bufferSize = 1024);

  const std::string& GetName() const { return name_; }
  const std::string& GetDescription() const { return description_; }
  bool IsActive() const;
  // Prints the formatted message when the channel is active, cut at the
  // buffer size.
  void TraPrint(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  std::string name_;
  std::string description_;
  bool toStdout_;
  int bufferSize_;
};
