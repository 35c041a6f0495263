// A tool that only injects spherical metadata: what a program built on the
// panorama library for that loads. Injects argv[1] into argv[2]; with a
// third argument, writes there how many shared objects the process holds
// after the injection. Exit status 0 on success.
#include <link.h>

#include <cstdio>

#include "VisSphericalMetadataService.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  VisSphericalMetadataService::InputParams params;
  params.inputPath = argv[1];
  params.outputPath = argv[2];
  VisSphericalMetadataService service(params);
  if (service.InjectMetadata() != S_OK) return 1;
  if (argc > 3) {
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          if (info->dlpi_name && *info->dlpi_name) ++*static_cast<int*>(data);
          return 0;
        },
        &count);
    FILE* out = std::fopen(argv[3], "w");
    if (!out || std::fprintf(out, "%d\n", count) < 0 || std::fclose(out) != 0) return 1;
  }
  return 0;
}
