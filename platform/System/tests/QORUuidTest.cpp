#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QORUuid.h"

TEST(QORUuid, GenerateGivesDistinctVersion4TextsThatReadBack) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const QORUuid id = QORUuid::Generate();
    ASSERT_FALSE(id.IsNull());
    const std::string text = id.ToString();
    ASSERT_EQ(text.size(), QORUuid::kTextLength);
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    EXPECT_TRUE(seen.insert(text).second) << text;
    QORUuid back;
    ASSERT_EQ(QORUuid::Parse(text, back), S_OK);
    EXPECT_EQ(back, id);
  }
}

TEST(QORUuid, ParseReadsAnyCaseAndRefusesOtherTexts) {
  QORUuid id;
  ASSERT_EQ(QORUuid::Parse("0123ABCD-ef01-4567-89Ab-CDEF01234567", id), S_OK);
  EXPECT_EQ(id.ToString(), "0123abcd-ef01-4567-89ab-cdef01234567");
  EXPECT_EQ(id.GetBytes()[0], 0x01);
  EXPECT_EQ(id.GetBytes()[15], 0x67);

  for (const char* bad : {"", "0123abcd-ef01-4567-89ab-cdef0123456", "0123abcd-ef01-4567-89ab-cdef012345678",
                          "0123abcdxef01-4567-89ab-cdef01234567", "0123abcd-ef01-4567-89ab-cdef0123456g",
                          "0123abcdef01-4567-89ab-cdef01234567-", "0123abcdef0145678 9abcdef01234567ab"}) {
    SCOPED_TRACE(bad);
    QORUuid out = id;
    EXPECT_EQ(QORUuid::Parse(bad, out), E_INVALIDARG);
    EXPECT_EQ(out, id);
  }
  EXPECT_TRUE(QORUuid().IsNull());
  EXPECT_EQ(QORUuid().ToString(), "00000000-0000-0000-0000-000000000000");
}
