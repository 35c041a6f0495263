// The peer of the injecting tool's start-up: a C++ program that does
// nothing. With an argument, writes there how many shared objects it holds.
#include <link.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc > 1) {
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          if (info->dlpi_name && *info->dlpi_name) ++*static_cast<int*>(data);
          return 0;
        },
        &count);
    FILE* out = std::fopen(argv[1], "w");
    if (!out || std::fprintf(out, "%d\n", count) < 0 || std::fclose(out) != 0) return 1;
  }
  return 0;
}
