// A library the library tests load, look into and unload.
#include <windows.h>

extern "C" __declspec(dllexport) int ZephProbeAnswer() { return 42; }
