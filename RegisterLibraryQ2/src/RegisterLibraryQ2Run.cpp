#include "RegisterLibraryQ2Run.h"

#include <shellapi.h>

#include <utility>

namespace {

using RegistrationEntry = HRESULT(STDAPICALLTYPE*)();

// Owns the argument list from the split and frees it through the table.
class ArgumentList {
 public:
  ArgumentList(LPWSTR* items, HLOCAL(WINAPI* localFree)(HLOCAL)) : m_items(items), m_localFree(localFree) {}
  ~ArgumentList() { reset(); }
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  LPWSTR* get() const { return m_items; }
  void reset() {
    if (m_items) m_localFree(std::exchange(m_items, nullptr));
  }

 private:
  LPWSTR* m_items;
  HLOCAL(WINAPI* m_localFree)(HLOCAL);
};

bool IsSwitch(LPCWSTR argument, LPCWSTR name) {
  return CompareStringOrdinal(argument, -1, name, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

const RegisterLibraryQ2Calls& RegisterLibraryQ2SystemCalls() {
  static const RegisterLibraryQ2Calls calls = {&CommandLineToArgvW, &GetModuleHandleW, &LoadLibraryExW,
                                               &GetProcAddress, &LocalFree};
  return calls;
}

int RegisterLibraryQ2Run(LPCWSTR commandLine, const RegisterLibraryQ2Calls& calls) {
  int count = 0;
  const ArgumentList arguments(calls.splitCommandLine(commandLine, &count), calls.localFree);
  LPWSTR* items = arguments.get();
  if (!items) return kRegisterLibraryQ2SplitFailed;
  if (count < 2) return kRegisterLibraryQ2NoLibrary;

  bool registering = true;
  LPCWSTR path = nullptr;
  for (int i = 1; i < count && items[i]; ++i) {
    if (IsSwitch(items[i], L"/u")) {
      registering = false;
    } else if (!IsSwitch(items[i], L"/s")) {
      path = items[i];
    }
  }
  if (!path) return kRegisterLibraryQ2NoLibrary;

  // A library already in the process is used as it is; a new one finds its own
  // dependencies in its folder first.
  HMODULE library = calls.getModuleHandle(path);
  if (!library) library = calls.loadLibraryEx(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return kRegisterLibraryQ2NotLoadable;

  const FARPROC entry =
      calls.getProcAddress(library, registering ? "DllRegisterServer" : "DllUnregisterServer");
  if (!entry) return kRegisterLibraryQ2NoEntry;
  // Through void(*)(), the type every function pointer converts to without a warning.
  const HRESULT result = reinterpret_cast<RegistrationEntry>(reinterpret_cast<void (*)()>(entry))();
  return FAILED(result) ? static_cast<int>(result) : kRegisterLibraryQ2Done;
}
