// Second process of the running-object-table tests: publishes an automation
// object (ZephIPCTestDispatch) through ZephPluginROTObject on an apartment
// thread and serves calls until told to stop.
//   ZephROTHost <report> <ready event> <stop event>
// Writes the object's identifier (UTF-16) to <report>, raises <ready>, then
// dispatches messages until <stop> is raised; deletes the handle and exits with
// 0 when the object's last reference was then the host's own, 4 when not, and
// 2 or 3 on a start-up failure.
#include <objbase.h>
#include <windows.h>

#include <cstdio>

#include "ZephIPCTestDispatch.h"
#include "ZephPluginROTObject.h"

namespace {

bool WriteReport(const wchar_t* path, const ZephPluginString& text) {
  FILE* file = _wfopen(path, L"wb");
  if (!file) return false;
  const size_t units = static_cast<size_t>(text.GetLength());
  const bool ok = std::fwrite(text.GetWideCharPtr(), sizeof(wchar_t), units, file) == units;
  std::fclose(file);
  return ok;
}

void PumpUntil(HANDLE stop) {
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
    if (woken != WAIT_OBJECT_0 + 1) return;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  if (!ready || !stop || FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  int code = 3;
  auto* object = new ZephIPCTestDispatch;
  ZephPluginROTObject* handle = nullptr;
  ZephPluginString id;
  if (SUCCEEDED(ZephPluginROTObject::Create(object, handle)) && SUCCEEDED(handle->GetID(id)) &&
      WriteReport(argv[1], id)) {
    SetEvent(ready);
    PumpUntil(stop);
    delete handle;
    code = object->Release() == 0 ? 0 : 4;
  } else {
    delete handle;
    object->Release();
  }
  CoUninitialize();
  CloseHandle(ready);
  CloseHandle(stop);
  return code;
}
