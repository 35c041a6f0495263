// The command factory of the session library, through the host's loader and
// the library's own plain-name exports.
#include "OrrinSessionTestSupport.h"

namespace orrinsessiontest {
namespace {

// Lists the command names that the factory must serve, which the first test creates one by one.
// The tests then go from creation to refusal to destruction, and end with a difference in output
// between two versions of one command. A command added to the library needs its name here to be
// covered.
constexpr const char* kServed[] = {
    "OrrinSessionConnect",
    "OrrinSessionDisconnect",
    "OrrinSessionOpen",
    "OrrinSessionSave",
    "OrrinSessionClose",
    "OrrinSessionIsOpened",
    "OrrinSessionIsModified",
    "OrrinSessionIsConnected",
    "OrrinSessionAddModelToScene",
    "OrrinSessionRemoveModelFromScene",
    "OrrinSessionLocalSave",
    "OrrinSessionRestore",
    "OrrinSessionRefresh",
    "OrrinSessionGetRefreshStatus",
    "OrrinSessionGetAttributes",
};

using OrrinSessionFactory = SessionCommandTest;

// The object must report the very name it was asked for, which would expose two entries swapped in
// the factory. Version 7 is created like 1 and 2, so a higher version number is no reason for
// refusal.
TEST_F(OrrinSessionFactory, CreatesEachCommandByItsClassNameFromVersionOne) {
  for (const char* name : kServed) {
    for (int version : {1, 2, 7}) {
      SCOPED_TRACE(std::string(name) + " version " + std::to_string(version));
      const BrelCommand op = library_->CreateCommand(node_, name, version);
      ASSERT_NE(op, nullptr);
      EXPECT_EQ(op->GetCommandName().str(), name);
    }
  }
}

// Names have to match exactly: another case, a space before or after, a bare prefix and the empty
// string all give null, as does a name outside kServed. Versions 0 and -1 are refused even for a
// served name.
TEST_F(OrrinSessionFactory, RefusesOtherNamesAndVersionsBelowOne) {
  const struct {
    const char* name;
    int version;
  } rows[] = {
      {"OrrinSessionOpen", 0},          {"OrrinSessionOpen", -1}, {"OrrinSessionConnect", 0},
      {"orrinsessionopen", 1},          {"ORRINSESSIONOPEN", 2},  {"OrrinSessionOpen ", 1},
      {" OrrinSessionOpen", 1},         {"OrrinSession", 1},      {"", 1},
      {"OrrinEngCreateEngInstance", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.name + "\" version " + std::to_string(row.version));
    EXPECT_EQ(library_->CreateCommand(node_, row.name, row.version), nullptr);
  }
}

TEST_F(OrrinSessionFactory, DeclaresNoTypes) { EXPECT_EQ(library_->GetDeclareTypesResult(), E_FAIL); }

TEST_F(OrrinSessionFactory, DeleteCommandIgnoresNullAndDestroysWhatItMade) {
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so the exports
  // tested belong to the copy the host loaded. The handle counts as a reference, which dlclose
  // gives back at the end.
  void* handle = dlopen("libOrrinSessionServer.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto create = reinterpret_cast<BrelCreateCommandFunction>(dlsym(handle, kBrelCreateCommandSymbol));
  const auto remove = reinterpret_cast<BrelDeleteCommandFunction>(dlsym(handle, kBrelDeleteCommandSymbol));
  ASSERT_TRUE(create && remove);
  remove(nullptr);
  // A version-2 open owns an error collector once it ran; the sanitizer
  // reports it if the operation is not destroyed whole.
  BrelOperation* op = create(node_, "OrrinSessionOpen", 2);
  ASSERT_NE(op, nullptr);
  Ovn::Parameters in;
  in.WriteString("param_input", R"({"_physicalId":"5E55100000000000000000000000A001"})");
  const BrelResult result = op->OnCommand(in, channel_);
  EXPECT_TRUE(FAILED(result.hr));  // not connected
  // Destroyed by the export that matches its creation, and before dlclose, since the destructor's
  // code lives in the library.
  remove(op);
  dlclose(handle);
}

// The root is open already, so opening it again succeeds with status_open false. Version 2 adds
// whether the root is opened and whether a scene was created; version 1 clients must not see these
// two keys.
TEST_F(OrrinSessionFactory, OpenOfVersionOneReportsNoOpenState) {
  LoadExtension();
  ConnectTst();
  OpenRoot();
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    const CommandRun again = Run("OrrinSessionOpen", version, OpenInput(ExampleProductStore::kRootId));
    EXPECT_EQ(again.hr, S_OK);
    EXPECT_EQ(again.Status(), "success");
    const ordered_json expected =
        version == 1 ? ordered_json::parse(R"({"status_open":false})")
                     : ordered_json::parse(
                           R"({"status_open":false,"status_isOpened":true,"status_bSceneCreated":false})");
    EXPECT_EQ(again.Result().dump(), expected.dump());
  }
}

}  // namespace
}  // namespace orrinsessiontest
