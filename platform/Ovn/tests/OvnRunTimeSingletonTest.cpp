// The run-time stack's singleton, before and after the stack is activated.
// Activation lasts as long as the process, so this program holds only this.
#include <gtest/gtest.h>

#include "OvnRunTimeStack.h"
#include "QORBaseUnknown.h"

TEST(OvnRunTimeStack, SingletonIsOneComponentOfTheStacksLateType) {
  ASSERT_FALSE(OvnRunTimeStack::IsActive("ovnRTS"));
  QORBaseUnknown_var first;
  ASSERT_EQ(OvnRunTimeStack::GetSingleton("ovnRTS", *first.put()), S_OK);  // before activation too
  ASSERT_TRUE(first);
  EXPECT_STREQ(first->GetLateType(), "RTSSingleton_ovnRTS");
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  QORBaseUnknown_var second;
  ASSERT_EQ(OvnRunTimeStack::GetSingleton("ovnRTS", *second.put()), S_OK);
  EXPECT_EQ(first.get(), second.get());

  const struct {
    const char* name;
    HRESULT expected;
  } rows[] = {{"other", E_FAIL}, {"ovnrts", E_FAIL}, {"", E_INVALIDARG}, {nullptr, E_INVALIDARG}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name ? row.name : "(null)");
    QORBaseUnknown* singleton = first.get();
    EXPECT_EQ(OvnRunTimeStack::GetSingleton(row.name, singleton), row.expected);
    EXPECT_EQ(singleton, nullptr);
  }
}
