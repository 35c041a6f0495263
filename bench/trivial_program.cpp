// The peer of the injecting tool's start-up: a C++ program that does
// nothing. With an argument, writes there how many shared objects it holds.
#include "BenchSharedObjects.h"

int main(int argc, char** argv) {
  if (argc > 1 && !qorbench::WriteSharedObjectCount(argv[1])) return 1;
  return 0;
}
