// The box names whose contents are read as child boxes.
#pragma once

#include <string>

class VisMP4Names {
 public:
  // "moov", "trak", "stsd", "moof", "traf", ... and the sound sample
  // descriptions.
  static bool IsContainer(const std::string& name);
  // "raw ", "twos", "mp4a", ...: containers with a versioned prefix.
  static bool IsSoundDescription(const std::string& name);

 private:
  VisMP4Names() = delete;
};
