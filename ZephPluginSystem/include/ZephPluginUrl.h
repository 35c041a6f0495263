// ZephPluginUrl: splits a URL into its parts and builds one from parts, with
// the plug-in family's own percent-encoding rules. All operations are static.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginStringList.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginUrl {
 public:
  ZephPluginUrl() = delete;

  // The longest URL, in UTF-16 units, that the plug-ins hand to the system's
  // URL calls (its own limit, INTERNET_MAX_URL_LENGTH, less the terminator):
  // past it those calls cut, mix up or overrun their buffers, so a longer URL
  // is refused before any of them sees it.
  static constexpr int kMaxLength = 2083;

  // Splits `url`. The scheme comes back upper-cased; user, password, host,
  // path and fragment decoded; the query as written. With both lists, the
  // query's names (decoded, lower-cased) and values (decoded). A text without
  // "://" is a "FILE" path. `port` is the explicit port, else 80 for HTTP,
  // 443 for HTTPS, else -1. E_FAIL for an empty URL, an empty scheme or host,
  // a host holding a "\" (a path where the host goes, as in the system's
  // spelling "file://\\server\share\a.txt", whose host would hold it all), or
  // a port above 65535; E_UNEXPECTED for a malformed percent escape. On
  // failure the strings are empty, `port` is -1 and the lists are empty.
  static HRESULT CrackUrl(const ZephPluginString& url, ZephPluginString& scheme, ZephPluginString& user,
                          ZephPluginString& password, ZephPluginString& host, int& port,
                          ZephPluginString& path, ZephPluginString& query, ZephPluginString& fragment,
                          ZephPluginStringList* names, ZephPluginStringList* values);
  // The local path that a "file:" URL names: a drive path
  // ("file:///C:/dir/a.txt" gives "C:\dir\a.txt") or the UNC path of a share
  // ("file://server/share/a.txt" and the system's spellings
  // "file:////server/share/a.txt" and "file://\\server\share\a.txt" give
  // "\\server\share\a.txt"); the host "localhost" names this machine's drives.
  // The query and the fragment are no part of the path: they are cut off
  // before the escapes are decoded, so an escaped "?" or "#" stays in the
  // name. E_INVALIDARG for another scheme, or for a URL that names neither a
  // drive path nor a server and its share; E_UNEXPECTED for a malformed or NUL
  // escape. On failure `path` is unchanged.
  static HRESULT FileUrlToPath(const ZephPluginString& url, ZephPluginString& path);
  // Builds a URL from parts (encoding them; the query is used as given, else
  // the name and value lists). E_FAIL and `url` unchanged for an empty scheme,
  // a "FILE" URL with a user, password, host or port, another scheme without
  // host, or a password without a user.
  static HRESULT MakeUrl(ZephPluginString& url, const ZephPluginString& scheme, const ZephPluginString& user,
                         const ZephPluginString& password, const ZephPluginString& host, int port,
                         const ZephPluginString& path, const ZephPluginString& query,
                         const ZephPluginString& fragment, ZephPluginStringList* names,
                         ZephPluginStringList* values);

 private:
  // Always S_OK.
  static HRESULT URLEncode(const ZephPluginString& in, ZephPluginString& out, bool keepSlashes);
  // S_OK, or E_UNEXPECTED (and `out` unchanged) for a "%" that is not followed
  // by two hexadecimal digits or that encodes a NUL. `in` and `out` may be the
  // same string.
  static HRESULT URLDecode(const ZephPluginString& in, ZephPluginString& out);
};
