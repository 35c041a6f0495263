// The occurrence run-time library reached by name, as the session services
// reach it. What it disables stays disabled as long as the library is loaded,
// which is the rest of the process, so this program holds only this.
#include <gtest/gtest.h>

#include "PLMOccurrenceRT.h"
#include "QORLibrary.h"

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
