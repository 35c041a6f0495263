// Physical ids: parsing (any case, exact length, hexadecimal only), upper-case
// text, and new ids.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QORPLMPhysicalId.h"

TEST(QORPLMPhysicalId, ParseTable) {
  struct Case {
    const char* name;
    std::string text;
    HRESULT expected;
    const char* printed;  // for accepted texts
  };
  const Case cases[] = {
      {"upper case", "0123456789ABCDEF0123456789ABCDEF", S_OK, "0123456789ABCDEF0123456789ABCDEF"},
      {"lower case", "0123456789abcdef0123456789abcdef", S_OK, "0123456789ABCDEF0123456789ABCDEF"},
      {"mixed case", "a1B2c3D4e5F6a7B8c9D0e1F2a3B4c5D6", S_OK, "A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D6"},
      {"all zero (the null id)", std::string(32, '0'), S_OK, "00000000000000000000000000000000"},
      {"empty", "", E_INVALIDARG, nullptr},
      {"31 digits", std::string(31, 'A'), E_INVALIDARG, nullptr},
      {"33 digits", std::string(33, 'A'), E_INVALIDARG, nullptr},
      {"64 digits", std::string(64, 'A'), E_INVALIDARG, nullptr},
      {"non-hex letter", "0123456789ABCDEF0123456789ABCDEG", E_INVALIDARG, nullptr},
      {"non-hex first", "Z123456789ABCDEF0123456789ABCDEF", E_INVALIDARG, nullptr},
      {"UUID with dashes", "01234567-89AB-CDEF-0123-456789ABCDEF", E_INVALIDARG, nullptr},
      {"leading blank", " 123456789ABCDEF0123456789ABCDEF", E_INVALIDARG, nullptr},
      {"trailing blank", "0123456789ABCDEF0123456789ABCDE ", E_INVALIDARG, nullptr},
      {"0x prefix", "0x23456789ABCDEF0123456789ABCDEF", E_INVALIDARG, nullptr},
      {"NUL inside",
       std::string("0123456789ABCDEF\0"
                   "123456789ABCDEF",
                   32),
       E_INVALIDARG, nullptr},
      {"non-ASCII byte", "0123456789ABCDEF0123456789ABCDE\xC3", E_INVALIDARG, nullptr},
  };
  const QORPLMPhysicalId sentinel = QORPLMPhysicalId::Generate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QORPLMPhysicalId id = sentinel;
    EXPECT_EQ(c.expected, QORPLMPhysicalId::Parse(c.text, id));
    if (c.printed) {
      EXPECT_EQ(c.printed, id.ToString());
      QORPLMPhysicalId again;
      EXPECT_EQ(S_OK, QORPLMPhysicalId::Parse(id.ToString(), again));
      EXPECT_EQ(id, again);
    } else {
      EXPECT_EQ(sentinel, id);  // untouched on failure
    }
  }
}

TEST(QORPLMPhysicalId, BytesAreInTextOrder) {
  QORPLMPhysicalId id;
  ASSERT_EQ(S_OK, QORPLMPhysicalId::Parse("00112233445566778899aabbccddeeff", id));
  EXPECT_EQ(0x00, id.GetBytes()[0]);
  EXPECT_EQ(0x11, id.GetBytes()[1]);
  EXPECT_EQ(0xFF, id.GetBytes()[15]);
  EXPECT_FALSE(id.IsNull());
  EXPECT_TRUE(QORPLMPhysicalId().IsNull());
  EXPECT_EQ(std::string(32, '0'), QORPLMPhysicalId().ToString());
}

TEST(QORPLMPhysicalId, GeneratedIdsAreDistinctVersionFourIds) {
  std::set<QORPLMPhysicalId> seen;
  for (int i = 0; i < 1000; ++i) {
    const QORPLMPhysicalId id = QORPLMPhysicalId::Generate();
    ASSERT_FALSE(id.IsNull());
    EXPECT_EQ(0x40, id.GetBytes()[6] & 0xF0);
    EXPECT_EQ(0x80, id.GetBytes()[8] & 0xC0);
    EXPECT_TRUE(seen.insert(id).second);
    const std::string text = id.ToString();
    EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789ABCDEF"));
  }
}
