// Trivial 32-bit DLL with the stdcall entry points a COM library exports; with
// --kill-at they are exported under their plain names.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() { return S_OK; }
extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() { return S_OK; }
