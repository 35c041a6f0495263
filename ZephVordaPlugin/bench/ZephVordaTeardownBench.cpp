// What the end of a session's published object costs when a viewer still
// holds it (a reference marshalled out, as the viewer's lookup leaves one),
// by two paths in one run, their rounds interleaved:
//   revoke              the registration revoked, the viewer's stub left in
//                       the window thread's apartment (the end before the
//                       object was cut off);
//   disconnect+revoke   the object cut off from the viewer, then the
//                       registration revoked (the end as it is).
// Prints the median time of each path.
//   ZephVordaTeardownBench [rounds]
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "ZephPluginInstanceIPCObject.h"
#include "ZephPluginROTObject.h"

namespace {

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 200;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  const char* names[2] = {"revoke", "disconnect+revoke"};
  std::vector<double> times[2];
  int failures = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int path = 0; path < 2; ++path) {
      auto* object = new ZephPluginInstanceIPCObject;
      ZephPluginROTObject* registration = nullptr;
      IStream* held = nullptr;
      if (FAILED(ZephPluginROTObject::Create(object, registration)) ||
          FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &held)) ||
          FAILED(CoMarshalInterface(held, IID_IDispatch, static_cast<IDispatch*>(object), MSHCTX_LOCAL,
                                    nullptr, MSHLFLAGS_NORMAL))) {
        ++failures;
        delete registration;
        if (held) held->Release();
        object->Release();
        continue;
      }
      LARGE_INTEGER start, end;
      QueryPerformanceCounter(&start);
      if (path == 1) CoDisconnectObject(static_cast<IDispatch*>(object), 0);
      delete registration;
      QueryPerformanceCounter(&end);
      times[path].push_back(Seconds(start, end));
      // The viewer's reference goes too, outside the measure.
      LARGE_INTEGER zero{};
      held->Seek(zero, STREAM_SEEK_SET, nullptr);
      CoReleaseMarshalData(held);
      held->Release();
      object->Release();
    }
  }
  std::printf("end of a published object a viewer holds, %d rounds, median:\n", rounds);
  for (int path = 0; path < 2; ++path)
    std::printf("  %-18s %8.1f us\n", names[path], Median(times[path]) * 1e6);
  if (failures) std::printf("  %d rounds failed\n", failures);
  CoUninitialize();
  return failures ? 1 : 0;
}
