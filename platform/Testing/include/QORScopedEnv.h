// An environment variable set for a scope: the variable is given back its
// earlier value, or removed when it had none, when the scope ends, so that
// the tests run after it in the process see the environment they started
// with.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace qortest {

class ScopedEnv {
 public:
  // Sets name to value; a null value removes the variable for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* before = getenv(name)) before_ = before;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (before_)
      setenv(name_.c_str(), before_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace qortest
