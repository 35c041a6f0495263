// ZephPluginString through the DLL's exports: construction and conversions,
// views, hash, search, replace, case and numbers.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <string>

#include "ZephPluginString.h"

namespace {

// Reads through the pointer and the reported length together, so a NUL inside the text is kept and
// a wrong GetLength shows up as a mismatch.
std::wstring Text(const ZephPluginString& s) { return std::wstring(s.GetWideCharPtr(), s.GetLength()); }

// The system's own conversions, as an independent reference.
std::wstring SystemWide(const std::string& bytes, UINT codePage) {
  // With a null buffer of size 0 the call just returns the number of wide units needed. The byte
  // count is passed explicitly, so no terminator is converted or counted.
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

// The length -1 makes the system convert up to and including the NUL, so n counts the terminator
// and the last step cuts it off again. "ab" gives n = 3 and a result of 2 bytes; a failed call
// gives n = 0 and an empty result.
std::string SystemNarrow(const std::wstring& text, UINT codePage) {
  const int n = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
  return out;
}

// Each unit is multiplied by 31, XORed with its distance from the end, and summed in unsigned
// arithmetic. Because the distance depends on the total length, appending changes the terms of the
// units already there, so an old hash cannot be extended by adding one more term.
unsigned ReferenceHash(const std::wstring& text) {
  const unsigned n = static_cast<unsigned>(text.size());
  unsigned hash = 0;
  for (unsigned i = 0; i < n; ++i) hash += (31u * static_cast<unsigned>(text[i])) ^ (n - 1 - i);
  return hash;
}

TEST(ZephPluginString, DefaultIsEmptyWithValidPointers) {
  ZephPluginString s;
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_TRUE(s.IsEmpty());
  // The pointer checks are ASSERTs because the lines after them read through the pointer; a null
  // has to end the test before that.
  ASSERT_NE(s.GetWideCharPtr(), nullptr);
  EXPECT_EQ(s.GetWideCharPtr()[0], L'\0');
  ASSERT_NE(s.GetCharPtr(), nullptr);
  EXPECT_STREQ(s.GetCharPtr(), "");
  ASSERT_NE(s.GetUTF8CharPtr(), nullptr);
  EXPECT_STREQ(s.GetUTF8CharPtr(), "");
  EXPECT_EQ(s.Hash(), 0);
}

// A negative length, -7 as well as -1, reads up to the NUL in this constructor, while 0 gives an
// empty text. A null pointer gives an empty text even with a positive length.
TEST(ZephPluginString, WideConstructorLengths) {
  struct Row {
    const wchar_t* text;
    int length;
    std::wstring expected;
  };
  const Row rows[] = {
      {L"abcdef", -1, L"abcdef"}, {L"abcdef", 3, L"abc"}, {L"abcdef", -7, L"abcdef"},
      {L"abc", 0, L""},           {nullptr, 3, L""},      {L"", -1, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << (row.text ? row.text : L"(null)") << " length " << row.length);
    ZephPluginString s(row.text, row.length);
    EXPECT_EQ(Text(s), row.expected);
    // The row that takes 3 of "abcdef" is the telling one: the source has 'd' at index 3, so the
    // terminator must be written by the string and cannot come along with the copied units.
    EXPECT_EQ(s.GetWideCharPtr()[s.GetLength()], L'\0');
  }
}

// One malformed UTF-8 sequence empties the whole result: "ab" followed by a cut-off sequence gives
// an empty text, not "ab". Callers therefore cannot tell a failed conversion from empty input by
// the text alone.
TEST(ZephPluginString, NarrowConstructorConverts) {
  struct Row {
    const char* name;
    // A std::string built with an explicit size can carry the embedded NUL of "ab\0cd". Although 5
    // bytes are passed on, the conversion ends at that NUL and yields "ab".
    std::string bytes;  // passed with the given length
    int length;
    bool utf8;
    std::wstring expected;
  };
  const Row rows[] = {
      {"utf8 accented", "h\xC3\xA9llo", -1, true, L"h\u00e9llo"},
      {"utf8 three-byte", "\xE4\xB8\xAD", -1, true, L"\u4e2d"},
      {"utf8 invalid sequence", "a\xC3\x28", -1, true, L""},
      {"utf8 truncated sequence", "ab\xE4\xB8", -1, true, L""},
      {"counted prefix", "abcdef", 2, false, L"ab"},
      {"negative length reads to NUL", "abc", -9, true, L"abc"},
      {"stops at first NUL", std::string("ab\0cd", 5), 5, true, L"ab"},
      {"empty", "", -1, false, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZephPluginString s(row.bytes.c_str(), row.length, row.utf8);
    EXPECT_EQ(Text(s), row.expected);
  }
  // The null case stands outside the table because a row keeps its bytes in a std::string, which
  // cannot represent a null pointer.
  EXPECT_TRUE(ZephPluginString(static_cast<const char*>(nullptr), -1, true).IsEmpty());
}

TEST(ZephPluginString, InvalidUtf8GoesThroughAnsiCodePageWhenNotUtf8) {
  // The same bytes go through both settings of the flag. The ANSI result depends on the machine's
  // code page, so the expected text is computed at run time and not written as a literal.
  const std::string bytes = "a\xC3\x28";
  EXPECT_TRUE(ZephPluginString(bytes.c_str(), -1, true).IsEmpty());
  ZephPluginString ansi(bytes.c_str(), -1, false);
  EXPECT_FALSE(ansi.IsEmpty());
  EXPECT_EQ(Text(ansi), SystemWide(bytes, CP_ACP));
}

TEST(ZephPluginString, NarrowViewsMatchSystemConversion) {
  const std::wstring text = L"caf\u00e9 \u4e2d";
  ZephPluginString s(text.c_str());
  // Wrapping the view in std::string compares contents. The pointer checks further down pass the
  // raw pointers on purpose, since EXPECT_EQ then compares addresses.
  EXPECT_EQ(std::string(s.GetUTF8CharPtr()), "caf\xC3\xA9 \xE4\xB8\xAD");
  // Unmappable characters get the system default character in the ANSI view.
  EXPECT_EQ(std::string(s.GetCharPtr()), SystemNarrow(text, CP_ACP));
  // Cached: the same pointer until the string changes.
  EXPECT_EQ(s.GetCharPtr(), s.GetCharPtr());
  EXPECT_EQ(s.GetUTF8CharPtr(), s.GetUTF8CharPtr());
}

TEST(ZephPluginString, StaleViewStaysValidUntilAskedForAgain) {
  ZephPluginString s(L"one");
  // This pointer belongs to the string's cached view. It may be read after the Append, but not
  // after the next GetUTF8CharPtr call, so the check on it has to come first.
  const char* before = s.GetUTF8CharPtr();
  s.Append(L"two", -1);
  EXPECT_STREQ(before, "one");  // not freed by the change itself
  EXPECT_STREQ(s.GetUTF8CharPtr(), "onetwo");
  s.Empty();
  EXPECT_STREQ(s.GetUTF8CharPtr(), "");
  EXPECT_STREQ(s.GetCharPtr(), "");
}

TEST(ZephPluginString, HashFollowsTheText) {
  // Traced for "abc": 31 * 97 ^ 2 = 3005, 31 * 98 ^ 1 = 3039 and 31 * 99 ^ 0 = 3069, which add up
  // to 9113.
  EXPECT_EQ(ZephPluginString(L"abc").Hash(), 9113);
  EXPECT_EQ(ZephPluginString().Hash(), 0);

  ZephPluginString s(L"abc");
  // The hash is asked for before the text changes, so a value remembered from this call and not
  // renewed by Append would fail the next check.
  EXPECT_EQ(s.Hash(), 9113);
  s.Append(L"d\u00e9", -1);
  EXPECT_EQ(static_cast<unsigned>(s.Hash()), ReferenceHash(L"abcd\u00e9"));
  const ZephPluginString copy(s);
  EXPECT_EQ(copy.Hash(), s.Hash());
  s.ToUpper();
  // The accented letter stays U+00E9: ToUpper changes the ASCII letters here and leaves that one
  // alone, and the hash is expected to agree.
  EXPECT_EQ(static_cast<unsigned>(s.Hash()), ReferenceHash(L"ABCD\u00e9"));
  s.Empty();
  EXPECT_EQ(s.Hash(), 0);

  // Wraps around in unsigned 32-bit arithmetic.
  const std::wstring wide(100000, L'\xffff');
  // One unit contributes about 65535 * 31 = 2031585, so 100000 of them sum to roughly 2 * 10^11,
  // far past the 32-bit range.
  EXPECT_EQ(static_cast<unsigned>(ZephPluginString(wide.c_str()).Hash()), ReferenceHash(wide));
}

// Negative lengths differ by overload. For wide text -1 means up to the NUL, while -2 appends
// nothing or assigns an empty text; for narrow text -2 still reads to the NUL. The wide
// constructor is different again and takes -7 as to the NUL.
TEST(ZephPluginString, AssignAndAppendLengths) {
  struct Row {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the string
    // it changes as its argument.
    void (*apply)(ZephPluginString&);
    std::wstring expected;
  };
  const Row rows[] = {
      {"append wide to NUL", [](ZephPluginString& s) { s.Append(L"xyz", -1); }, L"abxyz"},
      {"append wide counted", [](ZephPluginString& s) { s.Append(L"xyz", 2); }, L"abxy"},
      {"append wide zero", [](ZephPluginString& s) { s.Append(L"xyz", 0); }, L"ab"},
      {"append wide -2 adds nothing", [](ZephPluginString& s) { s.Append(L"xyz", -2); }, L"ab"},
      {"append wide null", [](ZephPluginString& s) { s.Append(static_cast<const wchar_t*>(nullptr), -1); },
       L"ab"},
      {"append utf8 -2 reads to NUL", [](ZephPluginString& s) { s.Append("\xC3\xA9z", -2, true); },
       L"ab\u00e9z"},
      {"append invalid utf8", [](ZephPluginString& s) { s.Append("\xC3\x28", -1, true); }, L"ab"},
      {"append string", [](ZephPluginString& s) { s.Append(ZephPluginString(L"cd")); }, L"abcd"},
      {"append itself", [](ZephPluginString& s) { s.Append(s); }, L"abab"},
      {"assign wide -1", [](ZephPluginString& s) { s.Assign(L"q", -1); }, L"q"},
      {"assign wide -2 empties", [](ZephPluginString& s) { s.Assign(L"q", -2); }, L""},
      {"assign wide 0 empties", [](ZephPluginString& s) { s.Assign(L"q", 0); }, L""},
      {"assign own tail", [](ZephPluginString& s) { s.Assign(s.GetWideCharPtr() + 1, -1); }, L"b"},
      {"assign ansi", [](ZephPluginString& s) { s = "plain"; }, L"plain"},
      {"assign invalid utf8 empties", [](ZephPluginString& s) { s.Assign("\xFF", -1, true); }, L""},
      {"assign itself", [](ZephPluginString& s) { s = s; }, L"ab"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh "ab" for each row keeps one operation from affecting the next. The rows that append
    // or assign from the string itself depend on the source being read before its buffer is
    // overwritten or released.
    ZephPluginString s(L"ab");
    row.apply(s);
    EXPECT_EQ(Text(s), row.expected);
    EXPECT_EQ(static_cast<unsigned>(s.Hash()), ReferenceHash(row.expected));
  }
}

// A text built one piece at a time: the buffer grows geometrically, so the
// units allocated stay in proportion to the length (one copy per piece would
// allocate about n * n / 2), and a text appended in place reads and hashes as
// one made at once.
TEST(ZephPluginString, AppendingPieceByPieceAllocatesInProportionToTheLength) {
  for (int n : {1000, 20000, 200000}) {
    SCOPED_TRACE(n);
    // The counter is static and so is shared by the strings of the whole process; the difference
    // between two readings gives the cost of this loop.
    const long long before = ZephPluginString::TextUnitsAllocatedForTesting();
    ZephPluginString built;
    for (int i = 0; i < n; ++i) built.Append(i % 2 ? L"b" : L"a", 1);
    const long long units = ZephPluginString::TextUnitsAllocatedForTesting() - before;
    ASSERT_EQ(built.GetLength(), n);
    // For n = 1000 the limit is 4064 units, whereas a new copy per piece would need about 500000.
    // The constant 64 leaves room for a minimum buffer size.
    ASSERT_LE(units, 4LL * n + 64);
  }
  ZephPluginString s(L"ab");
  s.Append(L"c", 1);  // a buffer with room to spare
  const char* stale = s.GetCharPtr();
  EXPECT_STREQ(stale, "abc");
  s.Append(L"d", 1);           // in place
  EXPECT_STREQ(stale, "abc");  // the old view lives until asked for again
  EXPECT_STREQ(s.GetCharPtr(), "abcd");
  EXPECT_STREQ(s.GetUTF8CharPtr(), "abcd");
  EXPECT_EQ(static_cast<unsigned>(s.Hash()), ReferenceHash(L"abcd"));
  s.Append(s);
  EXPECT_EQ(Text(s), L"abcdabcd");
  // The source points into the string's own buffer: units 6 and 7 of "abcdabcd" are "cd". If the
  // append has to move to a larger buffer, the old one must survive until these units are copied.
  s.Append(s.GetWideCharPtr() + 6, 2);
  EXPECT_EQ(Text(s), L"abcdabcdcd");
  EXPECT_EQ(static_cast<unsigned>(s.Hash()), ReferenceHash(L"abcdabcdcd"));
  s.ToUpper();
  EXPECT_EQ(Text(s), L"ABCDABCDCD");
  // The copy is taken while s may have spare room. If both shared one buffer, the append in place
  // on the next line could reach the copy as well.
  const ZephPluginString copy(s);
  s.Append(L"e", 1);
  EXPECT_EQ(Text(copy), L"ABCDABCDCD");
  EXPECT_EQ(Text(s), L"ABCDABCDCDe");
  s.Empty();
  EXPECT_EQ(Text(s), L"");
  // Appending after Empty must start at index 0; a leftover length or old units would show up in
  // front of the "z".
  s.Append(L"z", 1);
  EXPECT_EQ(Text(s), L"z");
}

TEST(ZephPluginString, PlusLeavesTheOperandUnchanged) {
  const ZephPluginString s(L"ab");
  EXPECT_EQ(Text(s + ZephPluginString(L"cd")), L"abcd");
  EXPECT_EQ(Text(s + "ef"), L"abef");
  EXPECT_EQ(Text(s + L"gh"), L"abgh");
  EXPECT_EQ(Text(s), L"ab");
}

TEST(ZephPluginString, Comparisons) {
  struct Row {
    const wchar_t* a;
    const wchar_t* b;
    bool equals;
    bool equalsIgnoreCase;
  };
  const Row rows[] = {
      {L"Path", L"Path", true, true}, {L"Path", L"PATH", false, true}, {L"Path", L"Paths", false, false},
      {L"", L"", true, true},         {L"a", L"", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.a << " vs " << row.b);
    // The two comparisons are checked separately, as "Path" and "PATH" differ for Equals but match
    // for EqualsIgnoreCase.
    EXPECT_EQ(ZephPluginString(row.a).Equals(ZephPluginString(row.b)), row.equals);
    EXPECT_EQ(ZephPluginString(row.a).EqualsIgnoreCase(ZephPluginString(row.b)), row.equalsIgnoreCase);
  }
  // Equal ignoring case up to the shorter text is not enough: lengths must match.
  EXPECT_FALSE(ZephPluginString(L"ab\0c", 4).EqualsIgnoreCase(ZephPluginString(L"AB")));
}

TEST(ZephPluginString, EndsWith) {
  const ZephPluginString s(L"file.Vorda");
  EXPECT_TRUE(s.EndsWith(L".Vorda"));
  EXPECT_FALSE(s.EndsWith(L".vorda"));  // case-sensitive
  EXPECT_TRUE(s.EndsWith(L""));
  EXPECT_TRUE(s.EndsWith(s));
  // The suffix is one unit longer than the 10-unit text, so the place to start comparing would be
  // -1; the answer must be false before any unit is read there.
  EXPECT_FALSE(s.EndsWith(L"xfile.Vorda"));
}

// The start index is inclusive, so "bc" from 1 is found at 1 and from 2 at 4. A negative start
// gives -1. An empty search text matches at the start index, but only inside the text: from 3
// gives 3, from the length 6 gives -1.
TEST(ZephPluginString, IndexOf) {
  struct Row {
    const wchar_t* sub;
    int from;
    int expected;
  };
  const ZephPluginString s(L"abcabc");
  const Row rows[] = {
      {L"bc", 0, 1}, {L"bc", 1, 1}, {L"bc", 2, 4},  {L"bc", 5, -1},      {L"x", 0, -1},
      {L"", 3, 3},   {L"", 6, -1},  {L"a", -1, -1}, {L"abcabcd", 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.sub << " from " << row.from);
    EXPECT_EQ(s.IndexOf(row.sub, row.from), row.expected);
  }
  // Follows from the same rule: in an empty text, index 0 already equals the length, so even an
  // empty search text is not found.
  EXPECT_EQ(ZephPluginString().IndexOf(L"", 0), -1);
}

TEST(ZephPluginString, LastIndexOf) {
  const ZephPluginString s(L"a/b/c");
  EXPECT_EQ(s.LastIndexOf(L'/'), 3);
  EXPECT_EQ(s.LastIndexOf(L'a'), 0);
  EXPECT_EQ(s.LastIndexOf(L'x'), -1);
  // The terminator is not part of the text, so looking for NUL finds nothing, unlike wcsrchr,
  // which would return the end of the string.
  EXPECT_EQ(s.LastIndexOf(L'\0'), -1);
  EXPECT_EQ(ZephPluginString().LastIndexOf(L'a'), -1);
}

// The end index is exclusive and is cut to the length, so (2, 100) gives "cdef". An end of -1
// means the rest of the text, but a start of -1 gives an empty text, as does an end before the
// start.
TEST(ZephPluginString, SubStringAndRight) {
  const ZephPluginString s(L"abcdef");
  struct Row {
    int start;
    int end;
    std::wstring expected;
  };
  const Row rows[] = {
      {2, 100, L"cdef"}, {3, 3, L""},  {-1, 2, L""}, {0, -1, L"abcdef"},
      {1, 3, L"bc"},     {6, 10, L""}, {4, 2, L""},  {5, 6, L"f"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "SubString(" << row.start << ", " << row.end << ")");
    EXPECT_EQ(Text(s.SubString(row.start, row.end)), row.expected);
  }
  const ZephPluginString abc(L"abc");
  // Right takes a count, not an index: more than the length gives the whole text, and zero or less
  // gives an empty one.
  EXPECT_EQ(Text(abc.Right(10)), L"abc");
  EXPECT_EQ(Text(abc.Right(3)), L"abc");
  EXPECT_EQ(Text(abc.Right(2)), L"bc");
  EXPECT_EQ(Text(abc.Right(0)), L"");
  EXPECT_EQ(Text(abc.Right(-1)), L"");
}

TEST(ZephPluginString, ReplaceAll) {
  struct Row {
    const wchar_t* text;
    const wchar_t* find;
    const wchar_t* with;
    std::wstring expected;
  };
  const Row rows[] = {
      {L"aaa", L"aa", L"b", L"ba"},   // left to right, no overlap
      {L"aa", L"a", L"aa", L"aaaa"},  // inserted text is not scanned again
      {L"abcabc", L"bc", L"", L"aa"},
      {L"abc", L"", L"x", L"abc"},  // empty find changes nothing
      {L"", L"a", L"b", L""},
      {L"ab", L"abc", L"x", L"ab"},  // a shorter tail never matches
      {L"x.y.z", L".", L"::", L"x::y::z"},
      {L"none", L"q", L"r", L"none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.text << " / " << row.find << " -> " << row.with);
    ZephPluginString s(row.text);
    s.ReplaceAll(row.find, row.with);
    EXPECT_EQ(Text(s), row.expected);
    EXPECT_EQ(static_cast<unsigned>(s.Hash()), ReferenceHash(row.expected));
  }
  ZephPluginString self(L"abab");
  // The search text is the very string being changed, so it has to stay readable until the result
  // is complete. The whole text matches once, which leaves "z".
  self.ReplaceAll(self, L"z");
  EXPECT_EQ(Text(self), L"z");
}

TEST(ZephPluginString, CaseConversion) {
  ZephPluginString s(L"MiXeD 123 Path");
  // Creating the narrow view before the conversion matters: without a cached view there would be
  // nothing that could go stale.
  const char* before = s.GetCharPtr();
  EXPECT_STREQ(before, "MiXeD 123 Path");
  s.ToLower();
  EXPECT_EQ(Text(s), L"mixed 123 path");
  EXPECT_STREQ(s.GetCharPtr(), "mixed 123 path");  // the view follows the change
  s.ToUpper();
  EXPECT_EQ(Text(s), L"MIXED 123 PATH");
  EXPECT_EQ(static_cast<unsigned>(s.Hash()), ReferenceHash(L"MIXED 123 PATH"));

  ZephPluginString empty;
  empty.ToLower();
  empty.ToUpper();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(ZephPluginString().IsEmpty());  // the shared empty text is untouched
}

// Parsing skips leading white space, accepts one sign and stops at the first non-digit, so "\t9 8"
// gives 9. Text without leading digits gives 0, which looks the same as a real zero.
TEST(ZephPluginString, Numbers) {
  struct Row {
    const wchar_t* text;
    int expected;
  };
  const Row rows[] = {
      {L"  -42abc", -42}, {L"abc", 0}, {L"", 0}, {L"+17", 17}, {L"\t9 8", 9}, {L"2147483647", INT_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ZephPluginString(row.text).ConvertToNum(), row.expected);
  }
  ZephPluginString s(L"old");
  s.BuildFromNum(-7);
  EXPECT_EQ(Text(s), L"-7");
  // INT_MIN has no positive counterpart in int, so producing the digits by negating the value
  // first would overflow.
  s.BuildFromNum(INT_MIN);
  EXPECT_EQ(Text(s), L"-2147483648");
  s.BuildFromNum(0);
  EXPECT_EQ(Text(s), L"0");
}

TEST(ZephPluginString, CopyIsIndependent) {
  ZephPluginString a(L"first");
  const ZephPluginString b(a);
  a.Append(L"!", -1);
  EXPECT_EQ(Text(b), L"first");
  EXPECT_NE(a.GetWideCharPtr(), b.GetWideCharPtr());
  ZephPluginString c;
  c = b;
  EXPECT_EQ(Text(c), L"first");
  // Neither string has changed since the assignment, so different addresses show that the
  // assignment itself made a separate buffer.
  EXPECT_NE(c.GetWideCharPtr(), b.GetWideCharPtr());
}

}  // namespace
