// How many shared objects a process holds: what its start-up had to load.
#pragma once

#include <link.h>

#include <cstdio>

namespace qorbench {

// The shared objects loaded now, the program itself and the kernel's
// virtual object left out.
inline int CountSharedObjects() {
  int count = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && *info->dlpi_name) ++*static_cast<int*>(data);
        return 0;
      },
      &count);
  return count;
}

// Writes the count into the file at path; false when it cannot.
inline bool WriteSharedObjectCount(const char* path) {
  FILE* out = std::fopen(path, "w");
  const bool written = out && std::fprintf(out, "%d\n", CountSharedObjects()) > 0;
  return out ? std::fclose(out) == 0 && written : false;
}

}  // namespace qorbench
