// Internal helpers of the two HTTP clients: the WinINet handle owner, the
// agent name, the request flags and the dialog flags they share.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "ZephPluginUnique.h"

struct ZephPluginInternetTraits {
  using Type = HINTERNET;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Free(Type h) { InternetCloseHandle(h); }
};
using ZephPluginUniqueInternet = ZephPluginUnique<ZephPluginInternetTraits>;

namespace zephhttp {

constexpr wchar_t kAgentName[] = L"Halvorn Veridane";
constexpr wchar_t kTraceChannel[] = L"HttpAsyncRequest";

// Responses are never written to the cache and the connection is kept.
constexpr DWORD kRequestFlags =
    INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_PRAGMA_NOCACHE;
constexpr DWORD kDialogFlags = FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS |
                               FLAGS_ERROR_UI_FLAGS_GENERATE_DATA;

inline bool IsCertificateError(DWORD error) {
  return error == ERROR_INTERNET_SEC_CERT_DATE_INVALID || error == ERROR_INTERNET_SEC_CERT_CN_INVALID ||
         error == ERROR_INTERNET_INVALID_CA;
}

inline bool IsAuthenticationStatus(DWORD status) {
  return status == HTTP_STATUS_DENIED || status == HTTP_STATUS_PROXY_AUTH_REQ;
}

// The access type and proxy of InternetOpen for a connection mode; an empty
// proxy string is passed as none.
inline DWORD AccessType(int mode) {
  switch (mode) {
    case 1:
      return INTERNET_OPEN_TYPE_PROXY;
    case 2:
      return INTERNET_OPEN_TYPE_DIRECT;
    default:
      return INTERNET_OPEN_TYPE_PRECONFIG;
  }
}

inline const wchar_t* OrNull(const wchar_t* text) { return text && *text ? text : nullptr; }

// Uses one credential or certificate retry; -1 is unlimited and never used up.
inline bool TakeRetry(int& retries) {
  if (retries == -1) return true;
  if (retries <= 0) return false;
  --retries;
  return true;
}

}  // namespace zephhttp
