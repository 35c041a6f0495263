#include "QORTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
bool SwitchedOn(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value && std::strcmp(value, "0") != 0;
}
}  // namespace

bool QORDevelopmentStage() { return SwitchedOn("QOR_DEVELOPMENT_STAGE"); }

QORTrace::QORTrace(const char* name, const char* description, const char* output, int bufferSize)
    : name_(name ? name : ""),
      description_(description ? description : ""),
      toStdout_(output && std::strcmp(output, "STDOUT") == 0),
      bufferSize_(bufferSize > 1 ? bufferSize : 2) {}

bool QORTrace::IsActive() const { return !name_.empty() && SwitchedOn(name_.c_str()); }

void QORTrace::TraPrint(const char* format, ...) const {
  if (!format || !IsActive()) return;
  std::vector<char> buffer(static_cast<size_t>(bufferSize_));
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  FILE* out = toStdout_ ? stdout : stderr;
  std::fputs(buffer.data(), out);
  std::fflush(out);
}
