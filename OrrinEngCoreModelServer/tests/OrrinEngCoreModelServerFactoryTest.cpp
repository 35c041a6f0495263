// The library's plain-name exports, reached through the host's loader: which
// names and versions give a command, and of which base.
#include <dlfcn.h>

#include <climits>

#include "BrelCommandLibrary.h"
#include "OrrinBasicOperation.h"
#include "OrrinEngTestSupport.h"
#include "OrrinReadOnlyOperation.h"

namespace orrinengtest {
namespace {

// Asks the engineering library for commands by name and version, and checks whether it gives null
// or an operation of the expected base class. SetUp loads the libraries first, since each test
// needs engineering_ or the library already in the process. Most tests run through a table and
// hold the created command in a BrelCommand for one turn of the loop. The last one bypasses the
// loader and calls the create and delete exports directly.
class OrrinEngCoreModelServerFactory : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    LoadLibraries();
  }
};

TEST_F(OrrinEngCoreModelServerFactory, DeclareTypesDeclaresNothingAndFails) {
  // The failure does not make the library unusable: the other tests create commands through the
  // same engineering_ member.
  EXPECT_EQ(engineering_->GetDeclareTypesResult(), E_FAIL);
}

TEST_F(OrrinEngCoreModelServerFactory, LoadModeCommandsAreReadOnlyOperationsFromVersionOne) {
  // The rows sit on both sides of the limit: 1 is the lowest version accepted, 0 and below give
  // nothing, and INT_MAX shows there is no upper bound.
  const struct {
    const char* name;
    int version;
    bool created;
  } rows[] = {
      {"OrrinEngGetLoadMode", 1, true},       {"OrrinEngGetLoadMode", 2, true},
      {"OrrinEngGetLoadMode", INT_MAX, true}, {"OrrinEngGetLoadMode", 0, false},
      {"OrrinEngGetLoadMode", -1, false},     {"OrrinEngGetLoadMode", INT_MIN, false},
      {"OrrinEngChangeLoadMode", 1, true},    {"OrrinEngChangeLoadMode", 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " version " + std::to_string(row.version));
    const BrelCommand op = engineering_->CreateCommand(node_, row.name, row.version);
    ASSERT_EQ(op != nullptr, row.created);
    // A null that the row expects has passed the assertion above, and there is no object left to
    // examine.
    if (!op) continue;
    EXPECT_EQ(op->GetCommandName().str(), row.name);  // the class name is the command name
    EXPECT_NE(dynamic_cast<OrrinReadOnlyOperation*>(op.get()), nullptr);
  }
}

TEST_F(OrrinEngCoreModelServerFactory, NamesAreComparedExactly) {
  // Each near miss would get through a looser comparison: one that ignores case, trims blanks or
  // looks only at the beginning of the name.
  const char* const names[] = {
      "orrinEngGetLoadMode",  "OrrinEngGetLoadMode ",   " OrrinEngGetLoadMode",
      "OrrinEngGetLoadModeX", "ORRINENGCHANGELOADMODE", "",
      "OrrinSessionOpen",  // a command of the session library
  };
  for (const char* name : names) {
    // The quotes make the blanks and the empty name visible in a failure message.
    SCOPED_TRACE(std::string("\"") + name + "\"");
    // Version 1 is accepted for the correct names, so a null here is due to the name alone.
    EXPECT_EQ(engineering_->CreateCommand(node_, name, 1), nullptr);
  }
}

TEST_F(OrrinEngCoreModelServerFactory, ItemCommandsAreBasicOperationsFromVersionOne) {
  const char* const names[] = {"OrrinEngCreateEngItem", "OrrinEngCreateEngInstance",
                               "OrrinEngDeleteEngInstance", "OrrinEngCreateRepresentation",
                               "OrrinEngDeleteRepresentation"};
  for (const char* name : names) {
    // Of these five, 1, 3 and INT_MAX must give a command and 0 and -1 must give null, as the
    // comparison with version >= 1 below states.
    for (const int version : {1, 3, INT_MAX, 0, -1}) {
      SCOPED_TRACE(std::string(name) + " version " + std::to_string(version));
      const BrelCommand op = engineering_->CreateCommand(node_, name, version);
      ASSERT_EQ(op != nullptr, version >= 1);
      if (!op) continue;
      EXPECT_EQ(op->GetCommandName().str(), name);
      EXPECT_NE(dynamic_cast<OrrinBasicOperation*>(op.get()), nullptr);
    }
  }
}

TEST_F(OrrinEngCoreModelServerFactory, ReorderAndFlexibilityCommandsFromVersionOne) {
  const struct {
    const char* name;
    bool basic;  // else read-only
  } rows[] = {{"OrrinEngReorder", true}, {"OrrinEngSetFlexible", true}, {"OrrinEngGetFlexible", false}};
  for (const auto& row : rows) {
    for (const int version : {1, 3, INT_MAX, 0, -1}) {
      SCOPED_TRACE(std::string(row.name) + " version " + std::to_string(version));
      const BrelCommand op = engineering_->CreateCommand(node_, row.name, version);
      ASSERT_EQ(op != nullptr, version >= 1);
      if (!op) continue;
      EXPECT_EQ(op->GetCommandName().str(), row.name);
      // The two casts must give opposite answers, so an operation that derived from both bases, or
      // from neither, would fail one of them.
      EXPECT_EQ(dynamic_cast<OrrinBasicOperation*>(op.get()) != nullptr, row.basic);
      EXPECT_EQ(dynamic_cast<OrrinReadOnlyOperation*>(op.get()) != nullptr, !row.basic);
    }
  }
}

TEST_F(OrrinEngCoreModelServerFactory, PositionAndFreezeCommandsFromVersionOne) {
  // The commands that set are basic operations and those that get are read-only; the flag selects
  // which of the two casts below has to succeed.
  const struct {
    const char* name;
    bool basic;  // else read-only
  } rows[] = {{"OrrinEngSetPosition", true},
              {"OrrinEngGetPosition", false},
              {"OrrinEngSetFreezePosition", true},
              {"OrrinEngGetFreezePosition", false}};
  for (const auto& row : rows) {
    for (const int version : {1, 2, INT_MAX, 0, -1}) {
      SCOPED_TRACE(std::string(row.name) + " version " + std::to_string(version));
      const BrelCommand op = engineering_->CreateCommand(node_, row.name, version);
      ASSERT_EQ(op != nullptr, version >= 1);
      if (!op) continue;
      EXPECT_EQ(op->GetCommandName().str(), row.name);
      EXPECT_EQ(dynamic_cast<OrrinBasicOperation*>(op.get()) != nullptr, row.basic);
      EXPECT_EQ(dynamic_cast<OrrinReadOnlyOperation*>(op.get()) != nullptr, !row.basic);
    }
  }
}

TEST_F(OrrinEngCoreModelServerFactory, DeleteCommandIgnoresNullAndDestroysACommand) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so this is the copy
  // SetUp loaded and not a second one. It still adds a reference, which the dlclose at the end
  // gives back.
  void* library = dlopen("libOrrinEngCoreModelServer.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto create = reinterpret_cast<BrelCreateCommandFunction>(dlsym(library, kBrelCreateCommandSymbol));
  const auto destroy = reinterpret_cast<BrelDeleteCommandFunction>(dlsym(library, kBrelDeleteCommandSymbol));
  ASSERT_TRUE(create && destroy);
  destroy(nullptr);
  // Kept as a raw pointer, so that the delete export is the only owner to free it; a BrelCommand
  // around it would free it a second time.
  BrelOperation* op = create(node_, "OrrinEngGetLoadMode", 1);
  ASSERT_NE(op, nullptr);
  destroy(op);  // the sanitizers see a leak or a bad free otherwise
  dlclose(library);
}

}  // namespace
}  // namespace orrinengtest
