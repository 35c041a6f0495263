#include "ZephPluginUrl.h"

#include <initializer_list>
#include <new>

namespace {
constexpr int kMaxPort = 65535;

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Decoded bytes are characters of the ANSI code page.
void AppendAnsiBytes(ZephPluginString& out, const char* bytes, int count) {
  if (count <= 0) return;
  const int units = MultiByteToWideChar(CP_ACP, 0, bytes, count, nullptr, 0);
  if (units <= 0) return;
  wchar_t* text = new (std::nothrow) wchar_t[units];
  if (!text) return;
  MultiByteToWideChar(CP_ACP, 0, bytes, count, text, units);
  out.Append(text, units);
  delete[] text;
}

// "X:\" or "X|\" (an older spelling of the colon) and what follows: a path
// from a drive's root ("X:" alone would be relative to a current folder).
bool IsDrivePath(const ZephPluginString& text) {
  const wchar_t* c = text.GetWideCharPtr();
  const int length = text.GetLength();
  const bool letter = length >= 3 && ((c[0] >= L'A' && c[0] <= L'Z') || (c[0] >= L'a' && c[0] <= L'z'));
  return letter && (c[1] == L':' || c[1] == L'|') && c[2] == L'\\';
}

// Positions in `text` at or after `from` and before `before`; -1 when absent.
int FindBefore(const ZephPluginString& text, const wchar_t* what, int from, int before) {
  const int at = text.IndexOf(what, from);
  return at >= 0 && at < before ? at : -1;
}
}  // namespace

HRESULT ZephPluginUrl::URLEncode(const ZephPluginString& in, ZephPluginString& out, bool keepSlashes) {
  // "%" first, so that the escapes added later are not encoded again.
  static const struct {
    const wchar_t* find;
    const wchar_t* with;
  } kEscapes[] = {{L"%", L"%25"}, {L"\t", L"%09"}, {L" ", L"%20"}, {L"\"", L"%22"}, {L"#", L"%23"},
                  {L"&", L"%26"}, {L"(", L"%28"},  {L")", L"%29"}, {L"+", L"%2B"},  {L",", L"%2C"},
                  {L".", L"%2E"}, {L"/", L"%2F"},  {L":", L"%3A"}, {L";", L"%3B"},  {L"<", L"%3C"},
                  {L"=", L"%3D"}, {L">", L"%3E"},  {L"?", L"%3F"}, {L"@", L"%40"}};
  ZephPluginString text(in);
  for (const auto& escape : kEscapes) {
    if (keepSlashes && escape.find[0] == L'/') continue;
    text.ReplaceAll(escape.find, escape.with);
  }
  // Every other character, control characters and non-ASCII ones included,
  // goes as it is: peers read URLs made this way.
  out = text;
  return S_OK;
}

HRESULT ZephPluginUrl::URLDecode(const ZephPluginString& in, ZephPluginString& out) {
  // Works on the UTF-16 text: an 8-bit view would turn characters outside the
  // ANSI code page into question marks. Each run of escapes is a byte
  // sequence of the ANSI code page.
  const wchar_t* text = in.GetWideCharPtr();
  const int length = in.GetLength();
  ZephPluginString result;
  char* bytes = new (std::nothrow) char[static_cast<size_t>(length) + 1];
  if (!bytes) return E_OUTOFMEMORY;
  int byteCount = 0;
  int i = 0;
  while (i < length) {
    if (text[i] == L'%' && length - i >= 3) {
      // One or two hexadecimal digits make the byte, and the escape takes
      // three characters either way (so "%4g" is the byte 4). No digit, or
      // an escaped NUL, which would cut the text short, is an error.
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      const int value = low < 0 ? high : high * 16 + low;
      if (high < 0 || value == 0) {
        delete[] bytes;
        return E_UNEXPECTED;
      }
      bytes[byteCount++] = static_cast<char>(value);
      i += 3;
      continue;
    }
    AppendAnsiBytes(result, bytes, byteCount);
    byteCount = 0;
    result.Append(text + i, 1);  // also a "%" among the last two characters
    ++i;
  }
  AppendAnsiBytes(result, bytes, byteCount);
  delete[] bytes;
  out = result;
  return S_OK;
}

HRESULT ZephPluginUrl::CrackUrl(const ZephPluginString& url, ZephPluginString& scheme, ZephPluginString& user,
                                ZephPluginString& password, ZephPluginString& host, int& port,
                                ZephPluginString& path, ZephPluginString& query, ZephPluginString& fragment,
                                ZephPluginStringList* names, ZephPluginStringList* values) {
  scheme.Empty();
  user.Empty();
  password.Empty();
  host.Empty();
  path.Empty();
  query.Empty();
  fragment.Empty();
  port = -1;
  if (names) names->Clear();
  if (values) values->Clear();
  if (url.IsEmpty()) return E_FAIL;

  const int separator = url.IndexOf(L"://", 0);
  if (separator < 0) {
    scheme = L"FILE";
    path = url;
    return S_OK;
  }

  // Parts are built aside and handed out only on success.
  ZephPluginString outScheme = url.SubString(0, separator);
  outScheme.ToUpper();
  ZephPluginString outUser, outPassword, outHost, outPath, outQuery, outFragment;
  int outPort = -1;
  const int length = url.GetLength();
  int start = separator + 3;
  int end = start < length ? url.IndexOf(L"/", start) : -1;
  if (end < 0) end = length;

  const int at = FindBefore(url, L"@", start, end);
  if (at >= 0) {
    const int colon = FindBefore(url, L":", start, at);
    if (colon >= 0) {
      outUser = url.SubString(start, colon);
      outPassword = url.SubString(colon + 1, at);
    } else {
      outUser = url.SubString(start, at);
    }
    start = at + 1;
  }

  const int colon = FindBefore(url, L":", start, end);
  if (colon >= 0) {
    outHost = url.SubString(start, colon);
    long long number = 0;
    for (int i = colon + 1; i < end; ++i) {
      const wchar_t c = url.GetWideCharPtr()[i];
      if (c < L'0' || c > L'9') break;
      number = number * 10 + (c - L'0');
      if (number > kMaxPort) return E_FAIL;
    }
    outPort = static_cast<int>(number);
  } else {
    outHost = url.SubString(start, end);
    if (outScheme.Equals(L"HTTP")) outPort = 80;
    if (outScheme.Equals(L"HTTPS")) outPort = 443;
  }

  if (end < length) {
    int restEnd = length;
    const int hash = url.IndexOf(L"#", end);
    if (hash >= 0) {
      outFragment = url.SubString(hash + 1, length);
      restEnd = hash;
    }
    const int question = FindBefore(url, L"?", end, restEnd);
    if (question >= 0) {
      outPath = url.SubString(end, question);
      outQuery = url.SubString(question + 1, restEnd);
    } else {
      outPath = url.SubString(end, restEnd);
    }
  }

  if (outScheme.IsEmpty() || outHost.IsEmpty()) return E_FAIL;

  if (!outQuery.IsEmpty() && names && values) {
    ZephPluginStringList outNames, outValues;
    int pieceStart = 0;
    while (pieceStart <= outQuery.GetLength()) {
      int pieceEnd = outQuery.IndexOf(L"&", pieceStart);
      if (pieceEnd < 0) pieceEnd = outQuery.GetLength();
      const ZephPluginString piece = outQuery.SubString(pieceStart, pieceEnd);
      ZephPluginString name, value;
      const int equals = piece.IndexOf(L"=", 0);
      if (equals >= 0) {
        name = piece.SubString(0, equals);
        value = piece.SubString(equals + 1, piece.GetLength());
      } else {
        name = piece;
      }
      HRESULT hr = URLDecode(name, name);
      if (FAILED(hr)) return hr;
      hr = URLDecode(value, value);
      if (FAILED(hr)) return hr;
      name.ToLower();
      outNames.AddTail(name);
      outValues.AddTail(value);
      pieceStart = pieceEnd + 1;
    }
    names->AddTail(outNames);
    values->AddTail(outValues);
  }

  for (ZephPluginString* part : {&outUser, &outPassword, &outHost, &outPath, &outFragment}) {
    const HRESULT hr = URLDecode(*part, *part);
    if (FAILED(hr)) {
      if (names) names->Clear();
      if (values) values->Clear();
      return hr;
    }
  }
  // No host name holds a "\": such a host is a path written where the host
  // goes ("file://\\server\share\a.txt"), and the path would come out empty.
  if (outHost.IndexOf(L"\\", 0) >= 0) {
    if (names) names->Clear();
    if (values) values->Clear();
    return E_FAIL;
  }

  if (outScheme.Equals(L"FILE")) {
    outPath = outPath.SubString(1, -1);
    outPath.ReplaceAll(L"/", L"\\");
  }

  scheme = outScheme;
  user = outUser;
  password = outPassword;
  host = outHost;
  port = outPort;
  path = outPath;
  query = outQuery;
  fragment = outFragment;
  return S_OK;
}

HRESULT ZephPluginUrl::FileUrlToPath(const ZephPluginString& url, ZephPluginString& path) {
  constexpr int kScheme = 5;  // "file:"
  if (url.GetLength() < kScheme || !url.SubString(0, kScheme).EqualsIgnoreCase(L"file:")) return E_INVALIDARG;
  ZephPluginString rest = url.SubString(kScheme, -1);
  // The fragment, then the query, as written: escapes of "#" and "?" are
  // still escapes here and so stay in the name.
  int cut = rest.IndexOf(L"#", 0);
  if (cut >= 0) rest = rest.SubString(0, cut);
  cut = rest.IndexOf(L"?", 0);
  if (cut >= 0) rest = rest.SubString(0, cut);
  const HRESULT decoded = URLDecode(rest, rest);
  if (FAILED(decoded)) return decoded;
  rest.ReplaceAll(L"/", L"\\");

  const wchar_t* text = rest.GetWideCharPtr();
  const int length = rest.GetLength();
  int slashes = 0;
  while (slashes < length && text[slashes] == L'\\') ++slashes;
  ZephPluginString tail = rest.SubString(slashes, -1);
  // "file://localhost/C:/a" and the system's "file://\\localhost\C:\a"
  // name this machine's own drive.
  constexpr int kLocalhost = 10;  // "localhost" and a backslash
  if ((slashes == 2 || slashes == 4) && tail.GetLength() > kLocalhost &&
      tail.SubString(0, kLocalhost).EqualsIgnoreCase(L"localhost\\") &&
      IsDrivePath(tail.SubString(kLocalhost, -1))) {
    tail = tail.SubString(kLocalhost, -1);
    slashes = 3;
  }
  if (slashes <= 3 && IsDrivePath(tail)) {
    ZephPluginString local = tail.SubString(0, 1);
    local.Append(L":", 1);
    local.Append(tail.SubString(2, -1));
    path = local;
    return S_OK;
  }
  // A share: two slashes before the server ("file://server/share"), or the
  // four or five of the system's own spellings; then a server and a share,
  // neither of them "." or ".." (which would leave the share) nor a server
  // "?" ("\\.\" and "\\?\" name devices, not shares).
  if (slashes != 2 && slashes != 4 && slashes != 5) return E_INVALIDARG;
  const int shareStart = tail.IndexOf(L"\\", 0) + 1;
  if (shareStart <= 0) return E_INVALIDARG;
  const int shareEnd = tail.IndexOf(L"\\", shareStart);
  const ZephPluginString server = tail.SubString(0, shareStart - 1);
  const ZephPluginString share = tail.SubString(shareStart, shareEnd < 0 ? tail.GetLength() : shareEnd);
  for (const ZephPluginString* name : {&server, &share}) {
    if (name->IsEmpty() || name->Equals(L".") || name->Equals(L"..")) return E_INVALIDARG;
  }
  if (server.Equals(L"?")) return E_INVALIDARG;
  ZephPluginString unc(L"\\\\");
  unc.Append(tail);
  path = unc;
  return S_OK;
}

HRESULT ZephPluginUrl::MakeUrl(ZephPluginString& url, const ZephPluginString& scheme,
                               const ZephPluginString& user, const ZephPluginString& password,
                               const ZephPluginString& host, int port, const ZephPluginString& path,
                               const ZephPluginString& query, const ZephPluginString& fragment,
                               ZephPluginStringList* names, ZephPluginStringList* values) {
  ZephPluginString upperScheme(scheme);
  upperScheme.ToUpper();
  ZephPluginString encodedUser, encodedPassword, encodedHost, encodedFragment, encodedPath;
  URLEncode(user, encodedUser, false);
  URLEncode(password, encodedPassword, false);
  URLEncode(host, encodedHost, false);
  URLEncode(fragment, encodedFragment, false);
  const bool isFile = upperScheme.Equals(L"FILE");
  ZephPluginString rawPath(path);
  if (isFile) {
    rawPath = L"/";
    rawPath.Append(path);
    rawPath.ReplaceAll(L"\\", L"/");
  }
  URLEncode(rawPath, encodedPath, true);

  if (upperScheme.IsEmpty()) return E_FAIL;
  ZephPluginString result(upperScheme);
  result.Append(L"://", 3);
  if (isFile) {
    if (!user.IsEmpty() || !password.IsEmpty() || !host.IsEmpty() || port >= 0) return E_FAIL;
  } else {
    if (host.IsEmpty()) return E_FAIL;
    // Without a user there is no "@", and a lone ":password" would run into
    // the host name.
    if (user.IsEmpty() && !password.IsEmpty()) return E_FAIL;
    if (!user.IsEmpty()) {
      result.Append(encodedUser);
      if (!password.IsEmpty()) {
        result.Append(L":", 1);
        result.Append(encodedPassword);
      }
      result.Append(L"@", 1);
    }
    result.Append(encodedHost);
    if (port >= 0) {
      ZephPluginString number;
      number.BuildFromNum(port);
      result.Append(L":", 1);
      result.Append(number);
    }
  }
  result.Append(encodedPath);
  if (!query.IsEmpty()) {
    result.Append(L"?", 1);
    result.Append(query);
  } else if (names && values && names->GetSize() == values->GetSize() && names->GetSize() > 0) {
    result.Append(L"?", 1);
    for (int i = 0; i < names->GetSize(); ++i) {
      if (i > 0) result.Append(L"&", 1);
      ZephPluginString encoded;
      URLEncode(names->GetAt(i), encoded, false);
      result.Append(encoded);
      result.Append(L"=", 1);
      URLEncode(values->GetAt(i), encoded, false);
      result.Append(encoded);
    }
  }
  if (!fragment.IsEmpty()) {
    result.Append(L"#", 1);
    result.Append(encodedFragment);
  }
  url = result;
  return S_OK;
}
