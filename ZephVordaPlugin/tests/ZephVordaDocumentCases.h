// DocumentFile values a page may set, long and oddly shaped, with what each
// plug-in must make of them: the whole resolved document, or a refusal. Both
// plug-in hosts run the same table through their own entry points, with a
// connected fake viewer (ZephFakeViewer) that reports every value it is sent.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ZephPluginString.h"
#include "ZephTestSupport.h"

namespace vordatest {

// A page holding the element, and the folder its relative names resolve to.
struct DocumentPage {
  std::wstring url;
  std::wstring folder;
};
inline const DocumentPage kHttpPage{L"http://server/pages/page.html", L"http://server/pages/"};
inline const DocumentPage kFilePage{L"file:///C:/pages/page.html", L"C:\\pages\\"};
inline const DocumentPage kSharePage{L"file://server/share/page.html", L"\\\\server\\share\\"};

struct DocumentCase {
  std::string what;
  std::wstring value;
  enum Outcome {
    Whole,          // the setter succeeds and `stored` is the resolved document
    RefusedAtOnce,  // the setter fails and nothing is queued
  } outcome;
  std::wstring stored;
};

inline std::wstring Repeat(const std::wstring& piece, size_t count) {
  std::wstring text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}
// `head`, then `fill` repeated up to `length` characters, then `tail`.
inline std::wstring Sized(const std::wstring& head, wchar_t fill, size_t length, const std::wstring& tail) {
  return head + std::wstring(length - head.size() - tail.size(), fill) + tail;
}

// The system's limit for a URL is 2083 characters; the page URL and the value
// together must fit it too (29 characters for the http page, 26 for the file
// page). A local path of 257 characters is taken, one of 260 (MAX_PATH) or
// more refused.
inline std::vector<DocumentCase> LongDocumentCases(const DocumentPage& page) {
  using C = DocumentCase;
  std::vector<DocumentCase> rows;
  const auto local = [](const std::wstring& url) {  // file:///C:/data/x -> C:\data\x
    std::wstring path = url.substr(8);
    for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
    return path;
  };
  const auto file = [](size_t length) { return Sized(L"file:///C:/data/", L'f', length, L".vorda"); };
  const auto http = [](size_t length) { return Sized(L"http://other/", L'h', length, L".vorda"); };
  const size_t room = 2083 - page.url.size();  // the longest value the page can resolve
  // "file:///C:/data/x" names "C:\data\x": the path is 8 characters shorter.
  for (size_t length : {size_t{100}, size_t{257 + 8}}) {
    rows.push_back({"file: URL of " + std::to_string(length), file(length), C::Whole, local(file(length))});
  }
  for (size_t length : {size_t{260 + 8}, size_t{300}, size_t{1000}, room}) {
    rows.push_back({"file: URL of " + std::to_string(length), file(length), C::RefusedAtOnce, L""});
  }
  for (size_t length : {size_t{2084}, size_t{10000}}) {
    rows.push_back({"file: URL of " + std::to_string(length), file(length), C::RefusedAtOnce, L""});
  }
  for (size_t length : {size_t{100}, size_t{1000}, room}) {
    rows.push_back({"http: URL of " + std::to_string(length), http(length), C::Whole, http(length)});
  }
  // The ActiveX control's page URL is its moniker's name, which writes a file
  // page otherwise: the room is exact on the http page only.
  const bool onFile = page.url.rfind(L"file:", 0) == 0;
  if (!onFile) rows.push_back({"http: URL just past the room", http(room + 1), C::RefusedAtOnce, L""});
  for (size_t length : {size_t{2084}, size_t{10000}}) {
    rows.push_back({"http: URL of " + std::to_string(length), http(length), C::RefusedAtOnce, L""});
  }
  // Relative names: a local path past MAX_PATH on a file page, a URL past the
  // limit on an http page.
  // "C:\pages\" is 9 characters.
  const size_t fits = onFile ? 257 - 9 : room;
  const size_t past = onFile ? 260 - 9 : room + 1;
  for (size_t length : {size_t{100}, fits}) {
    const std::wstring name = Sized(L"", L'n', length, L".vorda");
    rows.push_back({"relative name of " + std::to_string(length), name, C::Whole, page.folder + name});
  }
  for (size_t length : {past, size_t{300}, room}) {
    if (length < past) continue;
    rows.push_back({"relative name of " + std::to_string(length), Sized(L"", L'n', length, L".vorda"),
                    C::RefusedAtOnce, L""});
  }
  rows.push_back({"relative name of 10000", Sized(L"", L'n', 10000, L".vorda"), C::RefusedAtOnce, L""});
  return rows;
}

// File URLs and names on a page served from a share: a local file is its
// drive or UNC path, without query or fragment; a file URL that names no file
// (no share, no drive, an escaped NUL) is refused, never an empty or cut path.
inline std::vector<DocumentCase> FileDocumentCases() {
  using C = DocumentCase;
  const std::wstring folder = kSharePage.folder;
  return {
      {"relative name", L"part.vorda", C::Whole, folder + L"part.vorda"},
      {"relative name with a fragment", L"part.vorda#f", C::Whole, folder + L"part.vorda"},
      {"relative name with query and fragment", L"sub/part.vorda?x=1#f", C::Whole,
       folder + L"sub\\part.vorda"},
      {"share URL", L"file://other/docs/part.vorda", C::Whole, L"\\\\other\\docs\\part.vorda"},
      {"share URL with four slashes", L"file:////other/docs/a%20b.vorda", C::Whole,
       L"\\\\other\\docs\\a b.vorda"},
      {"drive URL with a query", L"file:///C:/p/part.vorda?x=1", C::Whole, L"C:\\p\\part.vorda"},
      {"drive URL with a fragment", L"file:///C:/p/part.vorda#view", C::Whole, L"C:\\p\\part.vorda"},
      {"escaped # in the name", L"file:///C:/p/a%23b.vorda?x", C::Whole, L"C:\\p\\a#b.vorda"},
      {"server without share", L"file://other", C::RefusedAtOnce, L""},
      {"server and empty share", L"file://other/", C::RefusedAtOnce, L""},
      {"parents out of the share", L"../../x.vorda", C::RefusedAtOnce, L""},
      {"no drive", L"file:///x.vorda", C::RefusedAtOnce, L""},
      {"escaped NUL", L"file:///C:/p/a%00b.vorda", C::RefusedAtOnce, L""},
  };
}

// `relative` on the http page as the system combines it.
inline std::wstring Combined(const std::wstring& relative) {
  wchar_t buffer[256] = {};
  DWORD size = 256;
  if (!InternetCombineUrlW(kHttpPage.url.c_str(), relative.c_str(), buffer, &size, ICU_BROWSER_MODE))
    return L"?";
  return buffer;
}

// Values whose length comes from many short parts, queries, escapes and text
// that looks like anything a resolver might use inside: whole or refused,
// never cut, never another value (http page).
inline std::vector<DocumentCase> SegmentedDocumentCases() {
  using C = DocumentCase;
  const std::wstring folder = kHttpPage.folder;
  const size_t room = 2083 - kHttpPage.url.size();
  const auto segments = [](size_t length) {  // a/a/.../x.vorda of exactly `length`
    std::wstring text = Repeat(L"a/", (length - 7) / 2);
    if (text.size() + 7 < length) text += L"b";
    return text + L"x.vorda";
  };
  const std::wstring mixed = L"d/" + std::wstring(40, L'd') + L"/" + segments(room - 43);
  return {
      {"short segments of 2000", segments(2000), C::Whole, folder + segments(2000)},
      {"short segments filling the room", segments(room), C::Whole, folder + segments(room)},
      {"short segments past the room", segments(room + 1), C::RefusedAtOnce, L""},
      {"short segments of 2083", segments(2083), C::RefusedAtOnce, L""},
      {"a/ 1100 times and x.vorda", Repeat(L"a/", 1100) + L"x.vorda", C::RefusedAtOnce, L""},
      {"long and short segments", mixed, C::Whole, folder + mixed},
      {"text like an inner token", L"x.vorda?zq7tok0x", C::Whole, folder + L"x.vorda?zq7tok0x"},
      {"long segments and an inner token", L"zq7tok0x/" + std::wstring(1500, L'z') + L"/x.vorda?zq7tok1x",
       C::Whole, folder + L"zq7tok0x/" + std::wstring(1500, L'z') + L"/x.vorda?zq7tok1x"},
      {"parents past the root", Repeat(L"../", 600) + L"x.vorda", C::Whole, Combined(L"../../x.vorda")},
      {"parents past the limit", Repeat(L"../", 700) + L"x.vorda", C::RefusedAtOnce, L""},
      {"long query", Sized(L"x.vorda?", L'q', room, L""), C::Whole,
       folder + Sized(L"x.vorda?", L'q', room, L"")},
      {"long fragment", Sized(L"x.vorda#", L'f', room, L""), C::Whole,
       folder + Sized(L"x.vorda#", L'f', room, L"")},
      {"query past the limit", Sized(L"x.vorda?", L'q', 3000, L""), C::RefusedAtOnce, L""},
      {"blanks escaped within the limit", Sized(L"x", L' ', 600, L".vorda"), C::Whole,
       folder + L"x" + Repeat(L"%20", 593) + L".vorda"},
      {"blanks escaped past the limit", Sized(L"x", L' ', 700, L".vorda"), C::RefusedAtOnce, L""},
  };
}

// The DocumentFile values the fake viewer writing `report` was sent, in order.
inline std::vector<std::wstring> SentDocuments(const std::wstring& report) {
  const std::string bytes = zephtest::ReadBytes(report);
  const std::wstring text =
      ZephPluginString(bytes.c_str(), static_cast<int>(bytes.size()), true).GetWideCharPtr();
  const std::wstring prefix = L"property DocumentFile=";
  std::vector<std::wstring> values;
  for (const std::wstring& line : zephtest::SplitLines(text)) {
    if (line.rfind(prefix, 0) == 0) values.push_back(line.substr(prefix.size()));
  }
  return values;
}

// Whether the fake viewer writing `report` is connected and ready.
inline bool ViewerReady(const std::wstring& report) {
  return zephtest::PumpUntil([&] { return zephtest::ReadBytes(report).find("ready ") != std::string::npos; });
}

// Runs `rows` through a plug-in: `set` is the page's assignment of DocumentFile
// (true when it succeeds), `get` what the page reads back (empty when none).
// A refused value is followed by a distinct short one, which must be the next
// value read. The connected fake viewer writing `report` is sent every value
// stored, in order: exactly the whole ones and those that follow a refusal.
inline void CheckDocumentCases(const std::vector<DocumentCase>& rows, const DocumentPage& page,
                               const std::function<bool(const std::wstring&)>& set,
                               const std::function<std::wstring()>& get, const std::wstring& report) {
  const size_t sentBefore = SentDocuments(report).size();
  std::vector<std::wstring> expected;
  int row = 0;
  for (const DocumentCase& c : rows) {
    SCOPED_TRACE(testing::Message() << c.what << " (" << c.value.size() << " characters)");
    ++row;
    const std::wstring before = get();
    EXPECT_EQ(set(c.value), c.outcome != DocumentCase::RefusedAtOnce);
    if (c.outcome == DocumentCase::Whole) {
      std::wstring got;
      EXPECT_TRUE(zephtest::PumpUntil([&] { return (got = get()) == c.stored; }))
          << "stored " << got.size()
          << " characters: " << ZephPluginString(got.substr(0, 120).c_str()).GetUTF8CharPtr();
      expected.push_back(c.stored);
      continue;
    }
    const std::wstring next = L"next" + std::to_wstring(row) + L".vorda";
    ASSERT_TRUE(set(next));
    std::vector<std::wstring> others;
    EXPECT_TRUE(zephtest::PumpUntil([&] {
      const std::wstring now = get();
      if (now != before && now != page.folder + next && (others.empty() || others.back() != now)) {
        others.push_back(now);
      }
      return now == page.folder + next;
    }));
    for (const std::wstring& other : others) {
      ADD_FAILURE() << "stored in between: " << other.size()
                    << " characters: " << ZephPluginString(other.substr(0, 120).c_str()).GetUTF8CharPtr();
    }
    expected.push_back(page.folder + next);
  }
  std::vector<std::wstring> sent;
  EXPECT_TRUE(zephtest::PumpUntil([&] {
    sent = SentDocuments(report);
    return sent.size() >= sentBefore + expected.size();
  }));
  sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(std::min(sentBefore, sent.size())));
  EXPECT_EQ(sent.size(), expected.size());
  // The first difference tells; the rest follows from it.
  for (size_t i = 0; i < std::min(sent.size(), expected.size()); ++i) {
    if (sent[i] == expected[i]) continue;
    ADD_FAILURE() << "value " << i << " sent to the viewer: " << sent[i].size()
                  << " characters: " << ZephPluginString(sent[i].substr(0, 120).c_str()).GetUTF8CharPtr()
                  << "; expected " << expected[i].size()
                  << " characters: " << ZephPluginString(expected[i].substr(0, 120).c_str()).GetUTF8CharPtr();
    break;
  }
}

}  // namespace vordatest
