// The library's exports as the host sees them: the command factory, the type
// declaration, the deletion and the module marker.
#include <dlfcn.h>

#include "BrelCommandLibrary.h"
#include "OrrinAuthTestSupport.h"

namespace orrinauthtest {
namespace {

// Tests the library at its boundary: which names and versions the factory accepts, what the raw
// exports do, and how commands fail when no model is open. Factory calls go through the inherited
// authoring_, while Symbol looks an export up by name in the library already in the process. The
// library must therefore be loaded before Symbol is called.
class OrrinAuthFactory : public AuthTest {
 protected:
  // An export of the loaded library, by name.
  static void* Symbol(const char* name) {
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so the test sees the
    // host's copy and cannot load one itself.
    void* handle = dlopen("libOrrinAuthoringServer.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (!handle) return nullptr;
    void* symbol = dlsym(handle, name);
    // Gives back only the reference taken by this dlopen; the returned symbol stays usable as long
    // as the earlier load is held.
    dlclose(handle);
    return symbol;
  }
};

TEST_F(OrrinAuthFactory, CreatesItsFiveCommandsByExactNameFromVersionOne) {
  // The version is a minimum, not an exact match: OrrinAuthReplace is created for 1 and 7 but not
  // for 0. Names must match whole, so a change of case or a trailing blank creates nothing.
  const struct {
    const char* name;
    int version;
    bool created;
  } cases[] = {
      {"OrrinAuthDelete", 1, true},
      {"OrrinAuthCopyPaste", 1, true},
      {"OrrinAuthCutPaste", 1, true},
      {"OrrinAuthReplace", 1, true},
      {"OrrinAuthSetAttributes", 1, true},
      {"OrrinAuthReplace", 7, true},
      {"OrrinAuthReplace", 0, false},
      {"OrrinAuthDelete", -1, false},
      {"orrinauthreplace", 1, false},
      {"OrrinAuthDelete ", 1, false},
      {"OrrinEngDeleteEngInstance", 1, false},
      {"OrrinSessionOpen", 1, false},
      {"", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " v" + std::to_string(c.version));
    const BrelCommand op = authoring_->CreateCommand(node_, c.name, c.version);
    EXPECT_EQ(static_cast<bool>(op), c.created);
  }
}

TEST_F(OrrinAuthFactory, DeclaresNothingAndIgnoresANullDeletion) {
  EXPECT_EQ(authoring_->GetDeclareTypesResult(), E_FAIL);
  const auto deleteCommand = reinterpret_cast<BrelDeleteCommandFunction>(Symbol(kBrelDeleteCommandSymbol));
  ASSERT_NE(deleteCommand, nullptr);
  deleteCommand(nullptr);
}

TEST_F(OrrinAuthFactory, ExportsItsModuleMarker) {
  const auto marker =
      reinterpret_cast<int (*)()>(Symbol("HALVORN_VERIDANE_ZKA2_INTERNAL_OrrinAuthoringServer"));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker(), 1);
}

TEST_F(OrrinAuthFactory, WithoutAModelTheSelectionsDesignateNothing) {
  // No model is open: no selection designates a path, and the input step fails.
  for (const char* command : {"OrrinAuthDelete", "OrrinAuthCopyPaste", "OrrinAuthCutPaste"}) {
    SCOPED_TRACE(command);
    Ovn::Parameters in;
    // The id is the example model's own root, so the failure comes from no model being open.
    WriteSelections(in, "selections", {{ExampleProductStore::kRootId}});
    WriteSelections(in, "targets", {{ExampleProductStore::kRootId}});
    const CommandRun run = RunAuth(command, in);
    EXPECT_TRUE(FAILED(run.hr));
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_EQ(run.Diagnostic()["bSkipVMUpdate"], false);
  }
}

}  // namespace
}  // namespace orrinauthtest
