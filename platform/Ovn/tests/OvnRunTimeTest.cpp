// Run-time stack activation, as the session services ask for it. A stack
// stays active for the rest of the process; what only a process without an
// active stack shows is in OvnRunTimeSingletonTest.cpp.
#include <gtest/gtest.h>

#include "OvnRunTimeStack.h"

TEST(OvnRunTimeStack, OnlyTheViewModelStackActivates) {
  struct Row {
    const char* name;
    HRESULT expected;
  };
  const Row rows[] = {
      {"other", E_FAIL},   {"ovnrts", E_FAIL},        {"ovnRTS ", E_FAIL}, {"", E_INVALIDARG},
      {nullptr, E_INVALIDARG}, {"ovnRTS", S_OK}, {"ovnRTS", S_OK},  // again: still S_OK
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name ? row.name : "(null)");
    const bool before = OvnRunTimeStack::IsActive("ovnRTS");
    EXPECT_EQ(OvnRunTimeStack::Activate(row.name), row.expected);
    EXPECT_EQ(OvnRunTimeStack::IsActive("ovnRTS"), before || row.expected == S_OK);
  }
  EXPECT_FALSE(OvnRunTimeStack::IsActive("other"));
  EXPECT_FALSE(OvnRunTimeStack::IsActive(nullptr));
}
