// Tests of the loader: libraries by name, their exports, command creation.
#include <gtest/gtest.h>

#include <string>

#include "BrelHostLoader.h"
#include "HostTestCommands.h"

// Checks that one loader gives the same library object for a repeated name, that a command lives
// as long as its handle, and that failures give null with a text naming the cause. The tests load
// real libraries by name and count live commands through hostTestLiveCommands, which has to be
// back at 0 when a handle is gone.
TEST(BrelHostLoader, LoadsALibraryOnceAndCreatesItsCommands) {
  BrelHostLoader loader;
  std::string error;
  const BrelLoadedLibrary* library = loader.Load("HostTestCommands", error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_EQ(library->GetName(), "HostTestCommands");
  EXPECT_EQ(library->GetDeclareTypesResult(), S_OK);
  EXPECT_EQ(loader.Load("HostTestCommands", error), library);

  Ovn::Node node("HostEcho");
  {
    BrelCommand echo = library->CreateCommand(node, "HostEcho", 1);
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->GetCommandName().str(), "HostEcho");
    EXPECT_EQ(hostTestLiveCommands(), 1);
  }
  EXPECT_EQ(hostTestLiveCommands(), 0);  // the handle called deleteCommand
}

// Null is the whole answer for a command that is not served. Names match by exact case, so
// "hostecho" is refused, as are an empty name and versions below 1.
TEST(BrelHostLoader, UnservedNameOrVersionGivesNoCommand) {
  BrelHostLoader loader;
  std::string error;
  const BrelLoadedLibrary* library = loader.Load("HostTestCommands", error);
  ASSERT_NE(library, nullptr) << error;
  Ovn::Node node;
  struct Case {
    const char* name;
    int version;
  } cases[] = {{"Nope", 1}, {"HostEcho", 0}, {"HostEcho", -3}, {"", 1}, {"hostecho", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
    EXPECT_EQ(library->CreateCommand(node, c.name, c.version), nullptr);
  }
  EXPECT_EQ(hostTestLiveCommands(), 0);
}

TEST(BrelHostLoader, FailuresNameTheLibraryOrTheSymbol) {
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {
      {"HostTestMissing", "cannot load library libHostTestMissing.so: "},
      // Exports createCommand and declareTypes; deleteCommand only through
      // the library it depends on.
      {"HostTestNoDelete", "library libHostTestNoDelete.so does not export deleteCommand"},
      // A real library with none of the three exports.
      {"QORJSON", "library libQORJSON.so does not export createCommand"},
      {"", "invalid library name \"\""},
      {"../lib/HostTestCommands", "invalid library name \"../lib/HostTestCommands\""},
      {"/usr/lib/x86_64-linux-gnu/libc.so.6", "invalid library name"},
      {"HostTestCommands.so", "invalid library name"},
      {"Host TestCommands", "invalid library name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrelHostLoader loader;
    std::string error;
    EXPECT_EQ(loader.Load(c.name, error), nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test. Some cases give
    // just the beginning of the message and leave its tail free.
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
  }
}
