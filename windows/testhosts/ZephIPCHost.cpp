// Second process of the inter-process automation tests.
//   ZephIPCHost serve <report> <ready event> <stop event>
//       on an apartment thread, registers a ZephPluginIPCObject server
//       ("Add", "Concat", "Negate") with ZephPluginIPCPool and publishes a
//       plain automation object (ZephIPCTestDispatch, which writes into
//       by-reference arguments) in the running object table; writes both
//       identifiers, one a line (UTF-16), raises <ready> and dispatches
//       messages until <stop>. Then unregisters both and exits with 0 when
//       the server's last reference was the host's own, 4 when not.
//   ZephIPCHost leak <report>
//       registers a server and exits without unregistering it; writes its
//       identifier.
// Exit codes 2 and 3: bad arguments, start-up failure.
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "ZephIPCTestDispatch.h"
#include "ZephPluginGUID.h"
#include "ZephPluginIPCObject.h"
#include "ZephPluginIPCPool.h"

namespace {

class ZephIPCHostServer : public ZephPluginIPCObject {
 protected:
  HRESULT GetMethodByName(const ZephPluginString& name, Method& out) override {
    if (name.Equals(L"Add")) {
      out = static_cast<Method>(&ZephIPCHostServer::Add);
    } else if (name.Equals(L"Concat")) {
      out = static_cast<Method>(&ZephIPCHostServer::Concat);
    } else if (name.Equals(L"Negate")) {
      out = static_cast<Method>(&ZephIPCHostServer::Negate);
    } else {
      return DISP_E_UNKNOWNNAME;
    }
    return S_OK;
  }

 private:
  HRESULT Add(ZephPluginVariantList& args, ZephPluginVariant& result) {
    int sum = 0;
    for (int i = 0; i < args.GetSize(); ++i) sum += args.GetAt(i).GetInteger();
    result.SetInteger(sum);
    return S_OK;
  }
  HRESULT Concat(ZephPluginVariantList& args, ZephPluginVariant& result) {
    ZephPluginString text;
    for (int i = 0; i < args.GetSize(); ++i) text.Append(args.GetAt(i).GetString());
    result.SetString(text);
    return S_OK;
  }
  HRESULT Negate(ZephPluginVariantList& args, ZephPluginVariant& result) {
    if (args.GetSize() != 1 || !args.GetAt(0).IsBoolean()) return DISP_E_TYPEMISMATCH;
    result.SetBoolean(!args.GetAt(0).GetBoolean());
    return S_OK;
  }
};

bool WriteReport(const wchar_t* path, const std::wstring& text) {
  FILE* file = _wfopen(path, L"wb");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), sizeof(wchar_t), text.size(), file) == text.size();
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

int Serve(const wchar_t* report, const wchar_t* readyName, const wchar_t* stopName) {
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, readyName);
  HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, stopName);
  if (!ready || !stop) return 2;
  auto* server = new ZephIPCHostServer;
  auto* plain = new ZephIPCTestDispatch;
  const GUID plainGuid = ZephPluginGUID::Generate();
  ZephPluginString serverId, plainId;
  ZephPluginGUID::ToString(plainGuid, plainId);
  DWORD cookie = 0;
  int code = 3;
  if (SUCCEEDED(ZephPluginIPCPool::RegisterIPCObject(server)) && SUCCEEDED(server->GetUID(serverId)) &&
      SUCCEEDED(RegisterActiveObject(plain, plainGuid, ACTIVEOBJECT_STRONG, &cookie)) &&
      WriteReport(report,
                  std::wstring(serverId.GetWideCharPtr()) + L"\n" + plainId.GetWideCharPtr() + L"\n")) {
    SetEvent(ready);
    PumpUntil(stop);
    const bool unregistered = SUCCEEDED(ZephPluginIPCPool::UnregisterIPCObject(server));
    RevokeActiveObject(cookie, nullptr);
    code = unregistered && server->Release() == 0 ? 0 : 4;
  } else {
    ZephPluginIPCPool::UnregisterIPCObject(server);
    server->Release();
  }
  plain->Release();
  CloseHandle(ready);
  CloseHandle(stop);
  return code;
}

int Leak(const wchar_t* report) {
  auto* server = new ZephIPCHostServer;
  ZephPluginString id;
  if (FAILED(ZephPluginIPCPool::RegisterIPCObject(server)) || FAILED(server->GetUID(id))) return 3;
  server->Release();
  return WriteReport(report, id.GetWideCharPtr()) ? 0 : 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  const std::wstring mode = argv[1];
  int code = 2;
  if (mode == L"serve" && argc == 5) code = Serve(argv[2], argv[3], argv[4]);
  if (mode == L"leak" && argc == 3) code = Leak(argv[2]);
  CoUninitialize();
  return code;
}
