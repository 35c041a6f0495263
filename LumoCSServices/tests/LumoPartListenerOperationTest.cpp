// The library's exports as the host sees them and the listener's routing of
// the client's notifications.
#include <dlfcn.h>

#include <functional>

#include "LumoCSServicesTestSupport.h"
#include "LumoOvnServices.h"

namespace lumocstest {
namespace {

// An export of the loaded library, by name.
void* Symbol(const char* name) {
  // RTLD_NOLOAD gives a handle only when the library is already in the process, so the lookup sees
  // the copy that the fixture loaded and cannot bring in another.
  void* handle = dlopen("libLumoCSServices.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (!handle) return nullptr;
  void* symbol = dlsym(handle, name);
  // Gives back only the count taken by dlopen above. The symbol stays usable as long as the
  // fixture's loader keeps the library.
  dlclose(handle);
  return symbol;
}

using LumoCSServicesFactory = ListenerTest;

// The name must match in full: another case, a trailing blank or an empty name creates nothing.
// The version plays no part, so 0 and -3 create the same command as 1.
TEST_F(LumoCSServicesFactory, CreatesTheListenerByExactNameForAnyVersion) {
  const struct {
    const char* name;
    int version;
    bool created;
  } cases[] = {
      {"LumoPartListenerOperation", 1, true},
      {"LumoPartListenerOperation", 0, true},
      {"LumoPartListenerOperation", -3, true},
      {"lumopartlisteneroperation", 1, false},
      {"LumoPartListenerOperation ", 1, false},
      {"LumoCSGenUXBasicOperation", 1, false},
      {"", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " v" + std::to_string(c.version));
    const BrelCommand op = library_->CreateCommand(node_, c.name, c.version);
    EXPECT_EQ(static_cast<bool>(op), c.created);
    if (op) {
      EXPECT_EQ(op->GetCommandName().str(), "LumoPartListenerOperation");
    }
  }
}

TEST_F(LumoCSServicesFactory, DeclaresTypesAndIgnoresANullDeletion) {
  EXPECT_EQ(library_->GetDeclareTypesResult(), S_OK);
  const auto deleteCommand = reinterpret_cast<BrelDeleteCommandFunction>(Symbol(kBrelDeleteCommandSymbol));
  ASSERT_NE(deleteCommand, nullptr);
  // There is no result to check; the test passes when the call returns.
  deleteCommand(nullptr);
}

TEST_F(LumoCSServicesFactory, ExportsTheListenerFactoryWithoutArgument) {
  const auto factory = reinterpret_cast<BrelOperation* (*)()>(Symbol("fctCreateLumoPartListenerOperation"));
  ASSERT_NE(factory, nullptr);
  // The raw object is tied to the library's own delete export, so the module that created it also
  // frees it.
  BrelCommand op(
      factory(),
      BrelCommandDeleter(reinterpret_cast<BrelDeleteCommandFunction>(Symbol(kBrelDeleteCommandSymbol))));
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetCommandName().str(), "LumoPartListenerOperation");
}

TEST_F(LumoCSServicesFactory, KnowsNoViewTree) {
  EXPECT_EQ(LumoOvnServices::Get3DViewTreekey(), nullptr);
  EXPECT_EQ(LumoOvnServices::GetTreeViewTreekey(), nullptr);
}

using LumoPartListener = ListenerTest;

// Uses the input that makes OnCommand set the scene, so unchanged settings show that the other two
// entry points ignore it.
TEST_F(LumoPartListener, BeginAndEndDoNothing) {
  BrelCommand op = Listener();
  ASSERT_TRUE(op);
  Ovn::Parameters in;
  in.WriteBool("AppSwitchCase", true);
  in.WriteBool("EnteringApp", true);
  for (const BrelResult& result : {op->OnBegin(in, channel_), op->OnEnd(in, channel_)}) {
    EXPECT_EQ(result.hr, 0);
    EXPECT_EQ(result.output.ToJSON(), Ovn::Parameters().ToJSON());
  }
  // The settings belong to the process, so 0 holds only because the fixture gives back the old
  // values after each test.
  EXPECT_EQ(QORGet3DAccuracyMode(), 0);
  EXPECT_EQ(QORGetAxisSystemLength(), 0);
}

// Both flags have to be present as booleans and true; a string "true" or a missing flag counts as
// unset. Each row checks the process settings and the session's scene together.
TEST_F(LumoPartListener, OnlyEnteringTheAppSetsTheScene) {
  const struct {
    const char* what;
    std::function<void(Ovn::Parameters&)> write;
    bool sets;
  } cases[] = {
      {"no AppSwitchCase", [](Ovn::Parameters&) {}, false},
      {"AppSwitchCase of another type", [](Ovn::Parameters& in) { in.WriteString("AppSwitchCase", "true"); },
       false},
      {"entering",
       [](Ovn::Parameters& in) {
         in.WriteBool("AppSwitchCase", true);
         in.WriteBool("EnteringApp", true);
       },
       true},
      {"leaving",
       [](Ovn::Parameters& in) {
         in.WriteBool("AppSwitchCase", true);
         in.WriteBool("EnteringApp", false);
       },
       false},
      {"app switch without EnteringApp", [](Ovn::Parameters& in) { in.WriteBool("AppSwitchCase", true); },
       false},
      {"EnteringApp without an app switch",
       [](Ovn::Parameters& in) {
         in.WriteBool("AppSwitchCase", false);
         in.WriteBool("EnteringApp", true);
       },
       false},
      {"part activation",
       [](Ovn::Parameters& in) {
         in.WriteBool("AppSwitchCase", false);
         in.WriteBool("UIActivationStarted", true);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set back for each row, since the 1 and 35 left by the entering row would otherwise show up
    // in the rows after it.
    QORSet3DAccuracyMode(0);
    QORSetAxisSystemLength(0);
    BrelCommand op = Listener();
    ASSERT_TRUE(op);
    Ovn::Parameters in;
    c.write(in);
    const BrelResult result = op->OnCommand(in, channel_);
    EXPECT_EQ(result.hr, 0);
    EXPECT_EQ(result.output.ToJSON(), Ovn::Parameters().ToJSON());
    EXPECT_EQ(QORGet3DAccuracyMode(), c.sets ? 1 : 0);
    EXPECT_EQ(QORGetAxisSystemLength(), c.sets ? 35 : 0);
    int mode = -1;
    float sag = -1.f, last = -1.f;
    SceneSag(mode, sag, last);
    // Only the sag is compared. The mode and the last value depend on the environment setting,
    // which has a test program of its own.
    EXPECT_EQ(sag, c.sets ? 0.2f : 0.f);
    // The next row starts from a fresh scene.
    QORSession::DeleteSession(kSessionName);
    QORSession* session = nullptr;
    ASSERT_EQ(QORSession::CreateSession(kSessionName, session), S_OK);
  }
}

// The accuracy mode and the axis length belong to the process and are set even without a session.
// Only the scene needs one, and its absence must not turn into a failure code.
TEST_F(LumoPartListener, EnteringWithoutASessionSetsOnlyTheVisualisation) {
  ASSERT_EQ(QORSession::DeleteSession(kSessionName), S_OK);
  BrelCommand op = Listener();
  ASSERT_TRUE(op);
  Ovn::Parameters in;
  in.WriteBool("AppSwitchCase", true);
  in.WriteBool("EnteringApp", true);
  EXPECT_EQ(op->OnCommand(in, channel_).hr, 0);
  EXPECT_EQ(QORGet3DAccuracyMode(), 1);
  EXPECT_EQ(QORGetAxisSystemLength(), 35);
}

}  // namespace
}  // namespace lumocstest
