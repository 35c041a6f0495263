// URL splitting and building through the DLL's exports.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ZephPluginStringList.h"
#include "ZephPluginUrl.h"

namespace {

// Copies the text into a std::wstring, so that the gtest comparisons below compare characters and
// not pointers.
std::wstring Text(const ZephPluginString& s) { return s.GetWideCharPtr(); }

// Keeps list order, duplicates and empty entries, so a comparison with a vector also checks at
// which index each item stands. Names and values are matched by index, which makes that order part
// of the result.
std::vector<std::wstring> Items(const ZephPluginStringList& list) {
  std::vector<std::wstring> items;
  for (int i = 0; i < list.GetSize(); ++i) items.push_back(Text(list.GetAt(i)));
  return items;
}

// The starting hr and port are values that no test here expects, so a call that left either one
// unset would fail the comparison.
struct Cracked {
  HRESULT hr = E_NOTIMPL;
  std::wstring scheme, user, password, host, path, query, fragment;
  int port = 12345;
  std::vector<std::wstring> names, values;
};

// Runs CrackUrl on outputs that already hold something and copies the results into plain types.
// With withLists false the call gets two null lists, so names and values in the result still hold
// "stale" and say nothing about the URL.
Cracked Crack(const std::wstring& url, bool withLists = true) {
  // Each string starts as "x" and each list with one old item. A row that expects empty parts
  // therefore passes only if the call cleared them, also when it fails.
  ZephPluginString scheme(L"x"), user(L"x"), password(L"x"), host(L"x"), path(L"x"), query(L"x"),
      fragment(L"x");
  ZephPluginStringList names, values;
  names.AddTail(L"stale");
  values.AddTail(L"stale");
  Cracked c;
  c.hr = ZephPluginUrl::CrackUrl(url.c_str(), scheme, user, password, host, c.port, path, query, fragment,
                                 withLists ? &names : nullptr, withLists ? &values : nullptr);
  c.scheme = Text(scheme);
  c.user = Text(user);
  c.password = Text(password);
  c.host = Text(host);
  c.path = Text(path);
  c.query = Text(query);
  c.fragment = Text(fragment);
  c.names = Items(names);
  c.values = Items(values);
  return c;
}

// One URL with all parts present. Scheme and query names change case (http to HTTP, A to a), while
// values keep theirs. The path and the list values are decoded, so %41 reads "A" in values but
// remains %41 in the query text.
TEST(ZephPluginUrl, CrackSplitsEveryPart) {
  const Cracked c = Crack(L"http://u:p@h:81/x%20y?A=1&b=%41#f");
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.scheme, L"HTTP");
  EXPECT_EQ(c.user, L"u");
  EXPECT_EQ(c.password, L"p");
  EXPECT_EQ(c.host, L"h");
  EXPECT_EQ(c.port, 81);
  EXPECT_EQ(c.path, L"/x y");
  EXPECT_EQ(c.query, L"A=1&b=%41");  // the query stays encoded
  EXPECT_EQ(c.fragment, L"f");
  EXPECT_EQ(c.names, (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(c.values, (std::vector<std::wstring>{L"1", L"A"}));
}

TEST(ZephPluginUrl, CrackTable) {
  // Port -1 means that none is known: http and https without a port give 80 and 443, ftp and file
  // give -1. A colon with no digits gives 0, and reading stops at the first non-digit, so "8080x"
  // gives 8080. An escape takes three characters even if just its first digit is valid: "%4gA"
  // becomes the character 4 followed by "A". A failing row expects empty strings and port -1, not
  // the old contents.
  const struct {
    const wchar_t* url;
    HRESULT hr;
    const wchar_t* scheme;
    const wchar_t* user;
    const wchar_t* password;
    const wchar_t* host;
    int port;
    const wchar_t* path;
    const wchar_t* query;
    const wchar_t* fragment;
  } rows[] = {
      {L"C:\\data\\a.txt", S_OK, L"FILE", L"", L"", L"", -1, L"C:\\data\\a.txt", L"", L""},
      {L"https://h/p", S_OK, L"HTTPS", L"", L"", L"h", 443, L"/p", L"", L""},
      {L"Http://h", S_OK, L"HTTP", L"", L"", L"h", 80, L"", L"", L""},
      {L"ftp://h/p", S_OK, L"FTP", L"", L"", L"h", -1, L"/p", L"", L""},
      {L"http://h:/p", S_OK, L"HTTP", L"", L"", L"h", 0, L"/p", L"", L""},
      {L"http://h:8080x/p", S_OK, L"HTTP", L"", L"", L"h", 8080, L"/p", L"", L""},
      {L"http://u@h/p", S_OK, L"HTTP", L"u", L"", L"h", 80, L"/p", L"", L""},
      {L"http://h/p#frag?not=query", S_OK, L"HTTP", L"", L"", L"h", 80, L"/p", L"", L"frag?not=query"},
      {L"http://h/a/b?q=1?2", S_OK, L"HTTP", L"", L"", L"h", 80, L"/a/b", L"q=1?2", L""},
      {L"http://h%41/%41", S_OK, L"HTTP", L"", L"", L"hA", 80, L"/A", L"", L""},
      {L"http://h/a%", S_OK, L"HTTP", L"", L"", L"h", 80, L"/a%", L"", L""},    // a "%" at the end stays
      {L"http://h/a%4", S_OK, L"HTTP", L"", L"", L"h", 80, L"/a%4", L"", L""},  // so do two characters
      {L"http://h/\u65e5\u672c", S_OK, L"HTTP", L"", L"", L"h", 80, L"/\u65e5\u672c", L"", L""},
      {L"file://localhost/C:/data/x%20y.txt", S_OK, L"FILE", L"", L"", L"localhost", -1, L"C:\\data\\x y.txt",
       L"", L""},
      {L"http:///path", E_FAIL, L"", L"", L"", L"", -1, L"", L"", L""},  // empty host
      {L"://h/p", E_FAIL, L"", L"", L"", L"", -1, L"", L"", L""},        // empty scheme
      {L"", E_FAIL, L"", L"", L"", L"", -1, L"", L"", L""},
      {L"http://h/%zz", E_UNEXPECTED, L"", L"", L"", L"", -1, L"", L"", L""},
      {L"http://h/%4gA", S_OK, L"HTTP", L"", L"", L"h", 80, L"/\x04" L"A", L"", L""},  // one digit, three characters
      {L"http://h/%g4", E_UNEXPECTED, L"", L"", L"", L"", -1, L"", L"", L""},    // no digit first
      {L"http://h/%0g", E_UNEXPECTED, L"", L"", L"", L"", -1, L"", L"", L""},    // a NUL
      {L"http://h/a%00b", E_UNEXPECTED, L"", L"", L"", L"", -1, L"", L"", L""},  // an escaped NUL
      {L"http://h/p#%zz", E_UNEXPECTED, L"", L"", L"", L"", -1, L"", L"", L""},
      // A path where the host goes, as the system writes a share: no host holds it all.
      {L"file://\\\\server\\share\\a.txt", E_FAIL, L"", L"", L"", L"", -1, L"", L"", L""},
      {L"http://h%5Cx/p", E_FAIL, L"", L"", L"", L"", -1, L"", L"", L""},
      {L"file://server/share/a.txt", S_OK, L"FILE", L"", L"", L"server", -1, L"share\\a.txt", L"", L""},
      {L"http://h:65535/", S_OK, L"HTTP", L"", L"", L"h", 65535, L"/", L"", L""},
      {L"http://h:65536/", E_FAIL, L"", L"", L"", L"", -1, L"", L"", L""},
      {L"http://h:99999999999999999999/", E_FAIL, L"", L"", L"", L"", -1, L"", L"", L""},
  };
  for (const auto& row : rows) {
    // All rows share the same checks, so the trace names the URL in a failure message. The checks
    // are EXPECT, which lets the remaining fields and rows still run.
    SCOPED_TRACE(testing::Message() << "[" << row.url << "]");
    const Cracked c = Crack(row.url);
    EXPECT_EQ(c.hr, row.hr);
    EXPECT_EQ(c.scheme, row.scheme);
    EXPECT_EQ(c.user, row.user);
    EXPECT_EQ(c.password, row.password);
    EXPECT_EQ(c.host, row.host);
    EXPECT_EQ(c.port, row.port);
    EXPECT_EQ(c.path, row.path);
    EXPECT_EQ(c.query, row.query);
    EXPECT_EQ(c.fragment, row.fragment);
    // With no query or a failed call the lists must come back empty, which also proves that the
    // "stale" items were removed. The row with the query "q=1?2" is left out here because it does
    // fill the lists.
    if (FAILED(row.hr) || std::wstring(row.query).empty()) {
      EXPECT_TRUE(c.names.empty());
      EXPECT_TRUE(c.values.empty());
    }
  }
}

TEST(ZephPluginUrl, FileUrlsGiveTheirDriveOrSharePath) {
  // Query and fragment are cut off before decoding, so "a%23b%3F.vorda?q#f" keeps its escaped #
  // and ? and loses the plain ones. The host is judged after decoding, as "%3F" is refused. The
  // host localhost disappears before a drive but stays before a share. A bad escape or a NUL gives
  // E_UNEXPECTED, other refusals E_INVALIDARG. Unlike CrackUrl, which returns "share\a.txt" and
  // the host separately, the result here is the whole \\server\share path.
  const struct {
    const wchar_t* url;
    HRESULT hr;
    const wchar_t* path;
  } rows[] = {
      {L"file:///C:/p/part.vorda", S_OK, L"C:\\p\\part.vorda"},
      {L"file:///C:/p/part.vorda?x=1", S_OK, L"C:\\p\\part.vorda"},
      {L"file:///C:/p/part.vorda#view?x", S_OK, L"C:\\p\\part.vorda"},
      {L"file:///C:/some%20dir/a%23b%3F.vorda?q#f", S_OK, L"C:\\some dir\\a#b?.vorda"},
      {L"FILE:///c|/p/x", S_OK, L"c:\\p\\x"},
      {L"file:C:/p/x", S_OK, L"C:\\p\\x"},
      {L"file://C:\\pages\\page.html", S_OK, L"C:\\pages\\page.html"},  // a URL moniker's name
      {L"file://localhost/C:/p/x", S_OK, L"C:\\p\\x"},
      {L"file://\\\\localhost\\C:\\p\\x", S_OK, L"C:\\p\\x"},
      {L"file://server/share/part.vorda", S_OK, L"\\\\server\\share\\part.vorda"},
      {L"file:////server/share/part.vorda", S_OK, L"\\\\server\\share\\part.vorda"},
      {L"file://///server/share/part.vorda", S_OK, L"\\\\server\\share\\part.vorda"},
      {L"file://\\\\server\\share\\part.vorda", S_OK, L"\\\\server\\share\\part.vorda"},
      {L"file://server/share/dir/p.vorda?a=b#c", S_OK, L"\\\\server\\share\\dir\\p.vorda"},
      {L"file://localhost/share/x", S_OK, L"\\\\localhost\\share\\x"},
      // Neither a drive path nor a server and its share.
      {L"file://server", E_INVALIDARG, L"untouched"},
      {L"file://server/", E_INVALIDARG, L"untouched"},
      {L"file://server/?share", E_INVALIDARG, L"untouched"},
      {L"file://server/../x.vorda", E_INVALIDARG, L"untouched"},
      {L"file://./C:/x", E_INVALIDARG, L"untouched"},
      {L"file://%3F/C:/x", E_INVALIDARG, L"untouched"},
      {L"file:///", E_INVALIDARG, L"untouched"},
      {L"file:///x.vorda", E_INVALIDARG, L"untouched"},
      {L"file:///C:", E_INVALIDARG, L"untouched"},
      {L"file:///C:/x#", S_OK, L"C:\\x"},
      {L"file:", E_INVALIDARG, L"untouched"},
      {L"http://server/share/x", E_INVALIDARG, L"untouched"},
      {L"C:\\p\\x", E_INVALIDARG, L"untouched"},
      {L"", E_INVALIDARG, L"untouched"},
      {L"file:///C:/p/a%00b.vorda", E_UNEXPECTED, L"untouched"},
      {L"file:///C:/p/%zz", E_UNEXPECTED, L"untouched"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "[" << row.url << "]");
    // Unlike CrackUrl, which empties its outputs on failure, FileUrlToPath must leave the caller's
    // string as it was. The rows that fail expect this text back.
    ZephPluginString path(L"untouched");
    EXPECT_EQ(ZephPluginUrl::FileUrlToPath(row.url, path), row.hr);
    EXPECT_EQ(Text(path), row.path);
  }
}

TEST(ZephPluginUrl, CrackQueryLists) {
  // The query is split at & and = first and decoded afterwards, so "a%26b" remains one value,
  // "a&b". An item without = gets an empty value and "=v" an empty name. Neither is skipped, so
  // both lists have five entries and stay matched by index.
  Cracked c = Crack(L"http://h/p?First=1&flag&X%20Y=a%26b&empty=&=v");
  ASSERT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.names, (std::vector<std::wstring>{L"first", L"flag", L"x y", L"empty", L""}));
  EXPECT_EQ(c.values, (std::vector<std::wstring>{L"1", L"", L"a&b", L"", L"v"}));
  // Without both lists the query is not split (and nothing fails on it).
  c = Crack(L"http://h/p?a=%zz", false);
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.query, L"a=%zz");
  // A query that does not decode fails the whole call.
  c = Crack(L"http://h/p?a=%zz");
  EXPECT_EQ(c.hr, E_UNEXPECTED);
  // Empty here means that the old item is gone and also that no name is left behind from the pair
  // whose value could not be decoded.
  EXPECT_TRUE(c.names.empty());
}

TEST(ZephPluginUrl, DecodedBytesAreAnsiCharacters) {
  // Percent-encoded bytes come out one ANSI character per byte sequence, as
  // the system's own conversion reads them.
  const char bytes[] = {'\xC3', '\xA9'};
  // The expected text is computed with the machine's own ANSI code page, because the result
  // differs between systems: the two bytes give two characters under code page 1252 but a single
  // one under UTF-8. Writing the characters out would tie the test to one setting.
  wchar_t expected[4] = {};
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes, 2, expected, 4);
  // A failed conversion returns 0. Going on would then compare the path with an expected text that
  // lacks the two bytes.
  ASSERT_GT(n, 0);
  const Cracked c = Crack(L"http://h/%C3%A9-%41");
  ASSERT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.path, L"/" + std::wstring(expected, n) + L"-A");
}

// Returns the URL and passes the HRESULT out through hr, so read hr in a later statement than the
// call. The string starts as "untouched" and is returned on failure too, which lets a row check
// that MakeUrl did not change it.
ZephPluginString Make(HRESULT& hr, const wchar_t* scheme, const wchar_t* user, const wchar_t* password,
                      const wchar_t* host, int port, const wchar_t* path, const wchar_t* query,
                      const wchar_t* fragment, ZephPluginStringList* names = nullptr,
                      ZephPluginStringList* values = nullptr) {
  ZephPluginString url(L"untouched");
  hr = ZephPluginUrl::MakeUrl(url, scheme, user, password, host, port, path, query, fragment, names, values);
  return url;
}

TEST(ZephPluginUrl, MakeTable) {
  const struct {
    const wchar_t* scheme;
    const wchar_t* user;
    const wchar_t* password;
    const wchar_t* host;
    int port;
    const wchar_t* path;
    const wchar_t* query;
    const wchar_t* fragment;
    HRESULT hr;
    const wchar_t* url;
  } rows[] = {
      {L"http", L"", L"", L"h", -1, L"/a.b/c", L"", L"", S_OK, L"HTTP://h/a%2Eb/c"},  // slashes kept
      {L"http", L"", L"", L"h", -1, L"/p", L"", L"a.b/c", S_OK,
       L"HTTP://h/p#a%2Eb%2Fc"},  // not in the fragment
      {L"https", L"u s", L"p@w", L"h", 8443, L"/", L"", L"", S_OK, L"HTTPS://u%20s:p%40w@h:8443/"},
      {L"http", L"u", L"", L"h", 0, L"", L"", L"", S_OK, L"HTTP://u@h:0"},
      {L"http", L"", L"", L"h", -1, L"/p", L"raw=a b&c", L"", S_OK,
       L"HTTP://h/p?raw=a b&c"},  // query as given
      {L"http", L"", L"", L"h", -1, L"/100%", L"", L"", S_OK, L"HTTP://h/100%25"},
      {L"http", L"", L"", L"h", -1, L"/\u65e5", L"", L"", S_OK, L"HTTP://h/\u65e5"},    // non-ASCII unchanged
      {L"http", L"", L"", L"h", -1, L"/a\r\nb\tc", L"", L"", S_OK, L"HTTP://h/a\r\nb%09c"},  // only tab is escaped
      {L"file", L"", L"", L"", -1, L"C:\\dir\\a b", L"", L"", S_OK, L"FILE:///C%3A/dir/a%20b"},
      {L"", L"", L"", L"h", -1, L"/", L"", L"", E_FAIL, L"untouched"},
      {L"file", L"u", L"", L"", -1, L"C:\\x", L"", L"", E_FAIL, L"untouched"},
      {L"file", L"", L"", L"h", -1, L"C:\\x", L"", L"", E_FAIL, L"untouched"},
      {L"file", L"", L"", L"", 0, L"C:\\x", L"", L"", E_FAIL, L"untouched"},
      {L"http", L"", L"", L"", -1, L"/", L"", L"", E_FAIL, L"untouched"},
      {L"http", L"", L"secret", L"h", -1, L"/", L"", L"", E_FAIL, L"untouched"},  // password without user
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.scheme << " host [" << row.host << "] path [" << row.path << "]");
    HRESULT hr = E_NOTIMPL;
    const ZephPluginString url =
        Make(hr, row.scheme, row.user, row.password, row.host, row.port, row.path, row.query, row.fragment);
    EXPECT_EQ(hr, row.hr);
    EXPECT_EQ(Text(url), row.url);
  }
}

// Names and values are escaped one by one before being joined, so the & and = inside "c&d=e"
// become %26 and %3D and cannot be taken for separators. A query passed as text is copied
// unescaped instead.
TEST(ZephPluginUrl, MakeFromNameAndValueLists) {
  ZephPluginStringList names, values;
  names.AddTail(L"x");
  names.AddTail(L"a b");
  values.AddTail(L"1");
  values.AddTail(L"c&d=e");
  HRESULT hr = E_NOTIMPL;
  ZephPluginString url = Make(hr, L"http", L"", L"", L"h", -1, L"/a b", L"", L"", &names, &values);
  EXPECT_EQ(hr, S_OK);
  EXPECT_STREQ(url.GetWideCharPtr(), L"HTTP://h/a%20b?x=1&a%20b=c%26d%3De");
  // The query text wins over the lists; lists of different sizes give none.
  url = Make(hr, L"http", L"", L"", L"h", -1, L"/", L"q=1", L"", &names, &values);
  EXPECT_STREQ(url.GetWideCharPtr(), L"HTTP://h/?q=1");
  // The lists now hold two names and three values, so there is no full pairing, and the query is
  // dropped together with its "?".
  values.AddTail(L"extra");
  url = Make(hr, L"http", L"", L"", L"h", -1, L"/", L"", L"", &names, &values);
  EXPECT_STREQ(url.GetWideCharPtr(), L"HTTP://h/");
  // Two empty lists do agree in size, yet they must not leave a lone "?" at the end of the URL.
  ZephPluginStringList emptyNames, emptyValues;
  url = Make(hr, L"http", L"", L"", L"h", -1, L"/", L"", L"", &emptyNames, &emptyValues);
  EXPECT_STREQ(url.GetWideCharPtr(), L"HTTP://h/");
}

// The parts contain the characters that separate URL parts (":" in the user, "#" in the fragment,
// "&", "=" and "#" in the value), so a missing escape would move text into another part. Port 444
// differs from the https default, so a lost port would show. The name is lower case because
// cracking lowers names; "Name" would not come back unchanged.
TEST(ZephPluginUrl, MadeUrlCracksBackToItsParts) {
  ZephPluginStringList names, values;
  names.AddTail(L"name");
  values.AddTail(L"v a=l&u#e");
  HRESULT hr = E_NOTIMPL;
  const ZephPluginString url =
      Make(hr, L"https", L"us:er", L"pa ss", L"host", 444, L"/dir/f i.le", L"", L"frag #1", &names, &values);
  ASSERT_EQ(hr, S_OK);
  const Cracked c = Crack(Text(url));
  ASSERT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.scheme, L"HTTPS");
  EXPECT_EQ(c.user, L"us:er");
  EXPECT_EQ(c.password, L"pa ss");
  EXPECT_EQ(c.host, L"host");
  EXPECT_EQ(c.port, 444);
  EXPECT_EQ(c.path, L"/dir/f i.le");
  EXPECT_EQ(c.fragment, L"frag #1");
  EXPECT_EQ(c.names, std::vector<std::wstring>{L"name"});
  EXPECT_EQ(c.values, std::vector<std::wstring>{L"v a=l&u#e"});
}

// Long text without escapes is decoded in proportion to its length, through
// both exports that decode: the units of text allocated per character stay
// bounded however long the URL (one copy per character would allocate about
// n * n / 2 of them), and doubling the URL at most doubles them.
TEST(ZephPluginUrl, LongUnescapedTextCostsInProportionToItsLength) {
  const auto crack = [](const std::wstring& url) {
    ZephPluginString scheme, user, password, host, path, query, fragment;
    int port = 0;
    ZephPluginStringList names, values;
    const HRESULT hr = ZephPluginUrl::CrackUrl(url.c_str(), scheme, user, password, host, port, path, query,
                                               fragment, &names, &values);
    return std::make_pair(hr, static_cast<size_t>(path.GetLength()));
  };
  const auto toPath = [](const std::wstring& url) {
    ZephPluginString path;
    const HRESULT hr = ZephPluginUrl::FileUrlToPath(url.c_str(), path);
    return std::make_pair(hr, static_cast<size_t>(path.GetLength()));
  };
  struct Row {
    const char* what;
    std::wstring head;
    wchar_t fill;
    std::wstring tail;
    // The two lambdas have different types, and std::function lets one table hold both. Each
    // returns the HRESULT and the length of the path it produced.
    std::function<std::pair<HRESULT, size_t>(const std::wstring&)> call;
    HRESULT hr;
    size_t kept;  // characters of the URL not in the result
  };
  const Row rows[] = {
      {"CrackUrl, http slashes", L"http://h", L'/', L"", crack, S_OK, 8},
      {"CrackUrl, file slashes", L"file://h", L'/', L"", crack, S_OK, 9},
      {"CrackUrl, letters and a query", L"http://h/", L'a', L"?x=%41&y=b", crack, S_OK, 18},
      {"FileUrlToPath, slashes", L"file:", L'/', L"", toPath, E_INVALIDARG, 0},
      {"FileUrlToPath, drive path", L"file:///C:/", L'a', L"", toPath, S_OK, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    long long previous = 0;
    // Rising sizes: the old cost would stop the first row long before the last.
    for (size_t n : {size_t{20000}, size_t{40000}, size_t{200000}}) {
      SCOPED_TRACE(n);
      const std::wstring url = row.head + std::wstring(n, row.fill) + row.tail;
      // The counter is read before and after the call and the difference is used, so what earlier
      // rows and sizes allocated does not count. The URL itself is built before the first reading.
      const long long before = ZephPluginString::TextUnitsAllocatedForTesting();
      const auto [hr, length] = row.call(url);
      const long long units = ZephPluginString::TextUnitsAllocatedForTesting() - before;
      ASSERT_EQ(hr, row.hr);
      if (hr == S_OK) {
        EXPECT_EQ(length, url.size() - row.kept);
      }
      // For the first row at n = 20000 the limit is 40 * 20008 = 800320 units, while one copy per
      // character would take about 200 million. ASSERT leaves the test at once, so the larger
      // sizes are not tried after a failure.
      ASSERT_LE(units, 40LL * static_cast<long long>(url.size()));
      // Just this size is twice the one before it, so previous holds the units for 20000. The step
      // to 200000 is fivefold and is held by the limit per character alone. The 4096 is a fixed
      // allowance on top of the doubling.
      if (n == 40000) {
        ASSERT_LE(units, 2 * previous + 4096);
      }
      previous = units;
    }
  }
}

}  // namespace
