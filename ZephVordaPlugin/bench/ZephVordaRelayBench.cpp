// What relaying a response to the viewer costs per 8 KiB block: a 1 MiB
// answer relayed to a response object in another process (a copy of this
// program, as the viewer), by three paths in one run, their rounds
// interleaved so that they share the machine's load:
//   direct        the browser's thread calls the proxy itself (the relay
//                 before the viewer's calls moved off that thread);
//   thread/block  every block on a thread of its own that starts COM, calls
//                 the proxy held in the multithreaded apartment and ends COM
//                 (the relay that moved them);
//   call threads  the relay as it is: the session's call threads, kept
//                 between calls.
// Prints the median time per block and per MiB of each path.
//   ZephVordaRelayBench [rounds]
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZephPluginCommunicationLayerCOM.h"
#include "ZephPluginInstanceHttpResponseDispatch.h"
#include "ZephPluginROTObject.h"

namespace {

constexpr unsigned kBlock = 8192;
constexpr unsigned kBlocks = 128;  // 1 MiB

// The viewer's response object: copies each block out of its section.
class Sink final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&m_refs);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    ids[0] = std::wcscmp(names[0], L"IPC_Http_SetBodyBlock") == 0 ? 1 : 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    if (id != 1) return S_OK;
    if (!params || params->cArgs != 2) return E_INVALIDARG;
    HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, V_BSTR(&params->rgvarg[1]));
    if (!section) return E_FAIL;
    const unsigned length = V_UI4(&params->rgvarg[0]);
    const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, length);
    if (view) {
      m_copy.assign(static_cast<const char*>(view), length);
      UnmapViewOfFile(view);
    }
    CloseHandle(section);
    return view ? S_OK : E_FAIL;
  }

 private:
  LONG m_refs = 1;
  std::string m_copy;
};

// The viewer's side: publishes a sink, writes its id to `idFile`, serves
// until `quit` is set.
int Serve(const wchar_t* idFile, const wchar_t* quitName) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, quitName);
  auto* sink = new Sink;
  ZephPluginROTObject* published = nullptr;
  ZephPluginString id;
  if (!quit || FAILED(ZephPluginROTObject::Create(sink, published)) || FAILED(published->GetID(id))) return 3;
  FILE* file = _wfopen(idFile, L"wb");
  if (!file) return 4;
  std::fputws(id.GetWideCharPtr(), file);
  std::fclose(file);
  while (MsgWaitForMultipleObjectsEx(1, &quit, 60000, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
         WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  delete published;
  sink->Release();
  CoUninitialize();
  return 0;
}

// Calls IPC_Http_SetBodyBlock on `sink` with a fresh section of `bytes`.
HRESULT SendBlock(IDispatch* sink, const std::string& bytes) {
  GUID guid{};
  CoCreateGuid(&guid);
  wchar_t name[64];
  StringFromGUID2(guid, name, 64);
  const DWORD length = static_cast<DWORD>(bytes.size());
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length, name);
  if (!section) return E_POINTER;
  void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, length);
  if (!view) {
    CloseHandle(section);
    return E_POINTER;
  }
  std::memcpy(view, bytes.data(), length);
  UnmapViewOfFile(view);
  LPOLESTR method = const_cast<LPOLESTR>(L"IPC_Http_SetBodyBlock");
  DISPID id = 0;
  HRESULT hr = sink->GetIDsOfNames(IID_NULL, &method, 1, LOCALE_SYSTEM_DEFAULT, &id);
  if (SUCCEEDED(hr)) {
    VARIANT args[2];
    V_VT(&args[0]) = VT_UI4;
    V_UI4(&args[0]) = length;
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = SysAllocString(name);
    DISPPARAMS params{args, nullptr, 2, 0};
    hr = sink->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                      nullptr);
    SysFreeString(V_BSTR(&args[1]));
  }
  CloseHandle(section);
  return hr;
}

// The relay that gave every block a thread of its own, rebuilt here: the
// proxy held in the multithreaded apartment, each block a thread that starts
// COM, makes the call and ends COM, the browser's thread waiting meanwhile.
struct ThreadPerBlock {
  IDispatch* mta = nullptr;
  const std::string* bytes = nullptr;
  HRESULT result = E_FAIL;

  static DWORD WINAPI Run(void* data) {
    auto* self = static_cast<ThreadPerBlock*>(data);
    if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
      self->result = SendBlock(self->mta, *self->bytes);
      CoUninitialize();
    }
    return 0;
  }
  HRESULT Send(const std::string& block) {
    bytes = &block;
    HANDLE thread = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
    if (!thread) return E_FAIL;
    DWORD index = 0;
    while (CoWaitForMultipleHandles(0, 50, 1, &thread, &index) == RPC_S_CALLPENDING) {
    }
    CloseHandle(thread);
    return result;
  }
};

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wcscmp(argv[1], L"-serve") == 0) return Serve(argv[2], argv[3]);
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 7;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring idFile =
      std::wstring(temp) + L"ZephVordaRelayBench-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring quitName = L"ZephVordaRelayBenchQuit-" + std::to_wstring(GetCurrentProcessId());
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, quitName.c_str());
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" -serve \"" + idFile + L"\" " + quitName;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "cannot start the viewer's side\n");
    return 3;
  }
  std::wstring id;
  for (int i = 0; i < 600 && id.size() != 38; ++i) {
    Sleep(50);
    if (FILE* file = _wfopen(idFile.c_str(), L"rb")) {
      wchar_t text[64] = {};
      std::fgetws(text, 64, file);
      std::fclose(file);
      id = text;
    }
  }
  IDispatch* proxy = nullptr;
  IUnknown* unknown = nullptr;
  GUID guid{};
  if (id.size() == 38 && SUCCEEDED(CLSIDFromString(id.c_str(), &guid)) &&
      SUCCEEDED(GetActiveObject(guid, nullptr, &unknown))) {
    unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&proxy));
    unknown->Release();
  }
  if (!proxy) {
    std::fprintf(stderr, "cannot reach the viewer's side\n");
    SetEvent(quit);
    return 4;
  }

  // The thread-per-block path's proxy, in the multithreaded apartment.
  void* mtaHold = ZephPluginCommunicationLayerCOM::HoldMTA();
  ThreadPerBlock perBlock;
  {
    IStream* stream = nullptr;
    CoMarshalInterThreadInterfaceInStream(IID_IDispatch, proxy, &stream);
    struct Unmarshal {
      IStream* stream;
      IDispatch* out = nullptr;
      static DWORD WINAPI Run(void* data) {
        auto* self = static_cast<Unmarshal*>(data);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoGetInterfaceAndReleaseStream(self->stream, IID_IDispatch, reinterpret_cast<void**>(&self->out));
        CoUninitialize();
        return 0;
      }
    } unmarshal{stream};
    HANDLE thread = CreateThread(nullptr, 0, &Unmarshal::Run, &unmarshal, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    perBlock.mta = unmarshal.out;
  }
  auto* state = new ZephPluginCommunicationLayerCOM::ViewerState;
  const std::string block(kBlock, 'b');
  const char* names[3] = {"direct", "thread/block", "call threads"};
  std::vector<double> times[3];
  int failures = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int path = 0; path < 3; ++path) {
      LARGE_INTEGER start, end;
      QueryPerformanceCounter(&start);
      if (path == 1) {
        for (unsigned i = 0; i < kBlocks; ++i) failures += FAILED(perBlock.Send(block));
      } else {
        auto* relay = new ZephPluginInstanceHttpResponseDispatch(proxy, path == 0 ? nullptr : state);
        for (unsigned i = 0; i < kBlocks; ++i) {
          failures +=
              FAILED(relay->SetBodyBlock(reinterpret_cast<const unsigned char*>(block.data()), kBlock));
        }
        relay->Release();
      }
      QueryPerformanceCounter(&end);
      times[path].push_back(Seconds(start, end));
    }
  }
  std::printf("relay of 1 MiB in %u blocks of %u bytes, %d rounds, median:\n", kBlocks, kBlock, rounds);
  for (int path = 0; path < 3; ++path) {
    const double seconds = Median(times[path]);
    std::printf("  %-13s %8.1f us per block  %8.1f ms per MiB\n", names[path], seconds * 1e6 / kBlocks,
                seconds * 1e3);
  }
  if (failures) std::printf("  %d blocks failed\n", failures);
  state->Release();
  // The thread-per-block proxy goes from its own apartment.
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* data) -> DWORD {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        static_cast<IDispatch*>(data)->Release();
        CoUninitialize();
        return 0;
      },
      perBlock.mta, 0, nullptr);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  ZephPluginCommunicationLayerCOM::ReleaseMTA(mtaHold);
  proxy->Release();
  SetEvent(quit);
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  DeleteFileW(idFile.c_str());
  CoUninitialize();
  return failures ? 1 : 0;
}
