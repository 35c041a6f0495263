#include <gtest/gtest.h>

#include "QORString.h"

TEST(QORUnicodeString, BuildFromCharReadsLatin1) {
  const char latin1[] = {'c', 'a', 'f', static_cast<char>(0xE9), '\0'};  // "café" in Latin-1
  const QORUnicodeString s = QORUnicodeString::FromLatin1(latin1);
  EXPECT_EQ(s.str(), "caf\xC3\xA9");
  EXPECT_EQ(s.GetLengthInChar(), 4);
  EXPECT_EQ(s.GetLengthInByte(), 5);
  EXPECT_TRUE(QORUnicodeString::FromLatin1(nullptr).IsEmpty());
}

TEST(QORUnicodeString, BuildFromUTF8ReplacesInvalidSequences) {
  struct Row {
    const char* name;
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      {"ascii", "abc", "abc"},
      {"two-byte", "\xC3\xA9", "\xC3\xA9"},
      {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"stray continuation", "a\x80z", "a\xEF\xBF\xBDz"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut at end", "a\xE2\x82", "a\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QORUnicodeString s;
    s.BuildFromUTF8(r.in);
    EXPECT_EQ(s.str(), r.out);
  }
}

TEST(QORUnicodeString, UTF16RoundTripKeepsSurrogatePairs) {
  const QORUnicodeString s("a\xC3\xA9\xF0\x9F\x98\x80");  // a, é, U+1F600
  const std::u16string wide = s.ToUTF16();
  ASSERT_EQ(wide.size(), 4u);
  EXPECT_EQ(wide[2], 0xD83D);
  EXPECT_EQ(wide[3], 0xDE00);
  EXPECT_EQ(QORUnicodeString::FromUTF16(wide), s);
  EXPECT_EQ(s.GetLengthInChar(), 3);
}

TEST(QORUnicodeString, FromUTF16ReplacesUnpairedSurrogates) {
  const std::u16string lone = {u'x', static_cast<char16_t>(0xDC00), u'y', static_cast<char16_t>(0xD800)};
  EXPECT_EQ(QORUnicodeString::FromUTF16(lone).str(), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST(QORUnicodeString, CompareTellsIdentityFromCaseOnlyDifferences) {
  const struct {
    const char* a;
    const char* b;
    int result;
  } rows[] = {
      {"Real", "Real", 2}, {"", "", 2},       {"Real", "real", 1}, {"LENGTH", "Length", 1},
      {"Real", "Reals", 0}, {"Real", "Rea1", 0}, {"", "x", 0},     {"caf\xC3\xA9", "CAF\xC3\x89", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(QORUnicodeString(row.a).Compare(row.b), row.result);
    EXPECT_EQ(QORUnicodeString(row.b).Compare(row.a), row.result);
  }
}
