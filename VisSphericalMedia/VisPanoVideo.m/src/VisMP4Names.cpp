#include "VisMP4Names.h"

#include <set>

namespace {

const std::set<std::string> kSoundDescriptions = {"NONE", "raw ", "twos", "sowt", "fl32", "fl64",
                                                  "in24", "in32", "ulaw", "alaw", "lpcm", "mp4a"};

const std::set<std::string> kContainers = [] {
  // "moof", "traf" and "mfra" hold the offsets of fragmented movies, which
  // follow their bytes as chunk offsets do.
  std::set<std::string> names = {"mdia", "mfra", "minf", "moof", "moov", "stbl",
                                 "stsd", "traf", "trak", "udta", "wave"};
  names.insert(kSoundDescriptions.begin(), kSoundDescriptions.end());
  return names;
}();

}  // namespace

bool VisMP4Names::IsContainer(const std::string& name) { return kContainers.count(name) != 0; }

bool VisMP4Names::IsSoundDescription(const std::string& name) { return kSoundDescriptions.count(name) != 0; }
