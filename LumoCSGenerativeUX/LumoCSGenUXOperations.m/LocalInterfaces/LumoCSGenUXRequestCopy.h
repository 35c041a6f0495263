// A writable copy of the host's input for the modeler and the services that
// take the request by reference. The host reads the errors published on its
// own input: whatever is published on the copy (an unreadable parameter, a
// modeler's report) is published on the input too when the copy goes, on
// every way out of the operation.
#pragma once

#include <cstddef>

#include "OvnParameters.h"

class LumoCSGenUXRequestCopy {
 public:
  explicit LumoCSGenUXRequestCopy(const Ovn::Parameters& input)
      : input_(input), copy_(input), inherited_(copy_.GetPublishedErrors().size()) {}
  ~LumoCSGenUXRequestCopy() {
    const auto& errors = copy_.GetPublishedErrors();
    for (std::size_t i = inherited_; i < errors.size(); ++i) input_.PublishError(errors[i]);
  }
  LumoCSGenUXRequestCopy(const LumoCSGenUXRequestCopy&) = delete;
  LumoCSGenUXRequestCopy& operator=(const LumoCSGenUXRequestCopy&) = delete;

  Ovn::Parameters& Get() { return copy_; }

 private:
  const Ovn::Parameters& input_;
  Ovn::Parameters copy_;
  // The input's own errors, copied with it: not published twice.
  std::size_t inherited_;
};
