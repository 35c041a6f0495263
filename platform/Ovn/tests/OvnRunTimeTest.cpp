// Run-time stack activation and the occurrence run-time library reached by
// name, as the session services reach them.
#include <gtest/gtest.h>

#include "OvnRunTimeStack.h"
#include "PLMOccurrenceRT.h"
#include "QORBaseUnknown.h"
#include "QORLibrary.h"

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

TEST(PLMOccurrenceRT, FunctionIsFoundByNameInTheLibraryLoadedByName) {
  void* library = nullptr;
  QORString error;
  ASSERT_EQ(QORLibrary::Load(PLMOccurrenceRTLibrary, library, &error), S_OK) << error.str();
  using Disable = void (*)();
  using IsDisabled = int (*)();
  const auto disable =
      reinterpret_cast<Disable>(QORLibrary::GetFunction(library, "PLMOccurrenceDisableBrokenQueryInterface"));
  const auto isDisabled =
      reinterpret_cast<IsDisabled>(QORLibrary::GetFunction(library, "PLMOccurrenceIsBrokenQueryInterfaceDisabled"));
  ASSERT_NE(disable, nullptr);
  ASSERT_NE(isDisabled, nullptr);
  EXPECT_EQ(QORLibrary::GetFunction(library, "PLMOccurrenceNoSuchFunction"), nullptr);

  EXPECT_EQ(isDisabled(), 0);
  disable();
  EXPECT_EQ(isDisabled(), 1);
  disable();  // once disabled, it stays so
  EXPECT_EQ(isDisabled(), 1);
}
