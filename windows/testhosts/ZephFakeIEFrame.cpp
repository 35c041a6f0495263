// Test stand-in for the browser frame library of a protected-mode browser:
// built as IEFRAME.dll in a folder of its own, and loaded only by the tests
// that make the process look like one. Its only entry says "protected".
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI IEIsProtectedModeProcess(BOOL* result) {
  if (!result) return E_POINTER;
  *result = TRUE;
  return S_OK;
}
