// Everything the library registers when it loads is taken: two interfaces
// sharing an id, or two names for one, would be refused.
#include <gtest/gtest.h>

#include "QORDictionary.h"
#include "QORPLMRegistrationCheck.h"

TEST(QORPLMRegistration, EveryRegistrationOfTheLibraryIsTaken) {
  EXPECT_EQ(QORPLMRegistrationFailures(), 0);
  // And a refusal would be seen: the same id under a second name.
  IID iid{};
  ASSERT_EQ(QORDictionary::FindInterfaceByName("QORIType", iid), S_OK);
  QORPLMCheckRegistration(QORDictionary::RegisterInterface(iid, "QORITypeAgain", "QORPLMRegistrationTest"),
                          "QORITypeAgain");
  EXPECT_EQ(QORPLMRegistrationFailures(), 1);
  QORDictionary::RemoveFramework("QORPLMRegistrationTest");
}
