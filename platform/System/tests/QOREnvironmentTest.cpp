/*
 * Checks the environment wrappers: a value that is set can be read back, null marks an undefined
 * or unusable name, and bad arguments are refused.
 */
#include <gtest/gtest.h>

#include "QOREnvironment.h"

TEST(QOREnvironment, SetAndGet) {
  ASSERT_EQ(QORSetEnv("QOR_TEST_VARIABLE", "value"), S_OK);
  ASSERT_NE(QORGetEnv("QOR_TEST_VARIABLE"), nullptr);
  EXPECT_STREQ(QORGetEnv("QOR_TEST_VARIABLE"), "value");
  // An empty value is defined.
  ASSERT_EQ(QORSetEnv("QOR_TEST_VARIABLE", ""), S_OK);
  ASSERT_NE(QORGetEnv("QOR_TEST_VARIABLE"), nullptr);
  EXPECT_STREQ(QORGetEnv("QOR_TEST_VARIABLE"), "");
  EXPECT_EQ(QORGetEnv("QOR_TEST_UNDEFINED_VARIABLE"), nullptr);
  EXPECT_EQ(QORGetEnv(""), nullptr);
  EXPECT_EQ(QORGetEnv(nullptr), nullptr);
}

TEST(QOREnvironment, BadNamesAreRefused) {
  struct Row {
    const char* name;
    const char* value;
  };
  // An equals sign separates name from value in the environment, so a name can't hold one. The
  // last row has a good name and is refused for its null value.
  const Row rows[] = {{nullptr, "v"}, {"", "v"}, {"A=B", "v"}, {"QOR_TEST_VARIABLE", nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name ? r.name : "(null)");
    EXPECT_EQ(QORSetEnv(r.name, r.value), E_INVALIDARG);
  }
}
