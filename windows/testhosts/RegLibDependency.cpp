// The dependency of RegLibDependent: it lies only in that library's folder, so
// it is found only when the dependent library's folder is searched first.
#include <windows.h>

extern "C" __declspec(dllexport) int RegLibDependencyAnswer() { return 42; }
