// A tool that only injects spherical metadata: what a program built on the
// panorama library for that loads. Injects argv[1] into argv[2]; with a
// third argument, writes there how many shared objects the process holds
// after the injection. Exit status 0 on success.
#include "BenchSharedObjects.h"
#include "VisSphericalMetadataService.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  VisSphericalMetadataService::InputParams params;
  params.inputPath = argv[1];
  params.outputPath = argv[2];
  VisSphericalMetadataService service(params);
  if (service.InjectMetadata() != S_OK) return 1;
  if (argc > 3 && !qorbench::WriteSharedObjectCount(argv[3])) return 1;
  return 0;
}
