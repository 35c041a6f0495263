/*
 * Answers questions about the running system and user with 1 or 0. Each public method computes its
 * answer first and then passes it through Override, so an environment variable can replace the
 * result but does not spare the work. The version questions share QueryVersion, and a probe that
 * fails counts as 0.
 */
#include "ZephPluginOSServices.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "ZephPluginEnvironment.h"
#include "ZephPluginUnique.h"

namespace {

// "YES" or "NO" (either case) in `variable` replaces the computed answer.
int Override(const wchar_t* variable, int computed) {
  // A variable that is absent or holds other text, such as "1", leaves `computed` in force.
  ZephPluginString value;
  if (!ZephPluginEnvironment::Get(variable, value)) return computed;
  if (value.EqualsIgnoreCase(L"YES")) return 1;
  if (value.EqualsIgnoreCase(L"NO")) return 0;
  return computed;
}

// The running system's true version: GetVersionEx answers what the program's
// manifest declares instead.
bool QueryVersion(OSVERSIONINFOEXW& info) {
  info = OSVERSIONINFOEXW{};
  info.dwOSVersionInfoSize = sizeof info;
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto rtlGetVersion =
      ntdll
          ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
          : nullptr;
  // RtlGetVersion returns an NTSTATUS, where 0 is success. After a failure the struct is cleared
  // and sized afresh, as the size field tells GetVersionExW which layout it has been given.
  if (rtlGetVersion && rtlGetVersion(&info) == 0) return true;
  info = OSVERSIONINFOEXW{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
#pragma GCC diagnostic pop
}

int ComputeOSSupported(const char* list) {
  if (!list) return 0;
  OSVERSIONINFOEXW info;
  if (!QueryVersion(info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  const char product = info.wProductType == VER_NT_WORKSTATION ? 'W' : 'S';
  const char* entry = list;
  while (entry && *entry) {
    char letter = 0;
    int bits = 0, major = 0, minor = 0, servicePack = 0;
    // All five fields must parse. A malformed entry ends the search with 0, even if good entries
    // follow it.
    if (std::sscanf(entry, "%c%d.%d.%d.%d", &letter, &bits, &major, &minor, &servicePack) != 5) return 0;
    if ((letter != 'W' && letter != 'S') || (bits != 64 && bits != 32)) return 0;
    if (major < 0 || minor < 0 || servicePack < 0) return 0;
    // Major and minor must be equal, while the service pack is a minimum. An entry with 32 is well
    // formed but matches nothing.
    if (letter == product && bits == 64 && static_cast<DWORD>(major) == info.dwMajorVersion &&
        static_cast<DWORD>(minor) == info.dwMinorVersion && info.wServicePackMajor >= servicePack) {
      return 1;
    }
    // The next entry starts at the next product letter after this one's start.
    entry = std::strpbrk(entry + 1, "WS");
  }
  return 0;
}

int ComputeUserAdmin() {
  ZephPluginUniqueHandle token;
  // A thread that is impersonating is judged by its own token. Otherwise there is no thread token
  // to open, and the process token is used.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, /*OpenAsSelf=*/TRUE, token.put()) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
    return 0;
  }
  DWORD size = 0;
  // This call is expected to fail: it has no buffer and only reports the size, which varies with
  // the number of groups.
  GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &size);
  if (size == 0) return 0;
  unsigned char* buffer = new (std::nothrow) unsigned char[size];
  if (!buffer) return 0;
  int admin = 0;
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (GetTokenInformation(token.get(), TokenGroups, buffer, size, &size) &&
      AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                               0, 0, 0, &administrators)) {
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer);
    for (DWORD i = 0; i < groups->GroupCount && !admin; ++i) {
      if (EqualSid(groups->Groups[i].Sid, administrators)) admin = 1;
    }
    FreeSid(administrators);
  }
  delete[] buffer;
  return admin;
}

}  // namespace

int ZephPluginOSServices::IsOSSupported(const char* list) {
  return Override(L"VEXT_IsOSSupported", ComputeOSSupported(list));
}

int ZephPluginOSServices::IsRunning32on64() {
  BOOL wow64 = FALSE;
  const int computed = IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? 1 : 0;
  return Override(L"VEXT_IsRunning32on64", computed);
}

int ZephPluginOSServices::IsRunningOnVistaOrAbove() {
  OSVERSIONINFOEXW info;
  // Vista is version 6.0, so 5.x systems give 0.
  const int computed = QueryVersion(info) && info.dwMajorVersion > 5 ? 1 : 0;
  return Override(L"VEXT_IsRunningOnVistaOrAbove", computed);
}

int ZephPluginOSServices::IsUserAdmin() { return Override(L"VEXT_IsUserAdmin", ComputeUserAdmin()); }
