// The listener under one setting of its environment, which it reads once per
// process: ctest starts this program once per setting.
#include <cstdlib>

#include "LumoCSServicesTestSupport.h"

namespace lumocstest {
namespace {

using LumoPartListenerEnvironment = ListenerTest;

TEST_F(LumoPartListenerEnvironment, EnteringTheAppSetsTheSagOfThisSetting) {
  BrelCommand op = Listener();
  ASSERT_TRUE(op);
  Ovn::Parameters in;
  in.WriteBool("AppSwitchCase", true);
  in.WriteBool("EnteringApp", true);
  const BrelResult result = op->OnCommand(in, channel_);
  EXPECT_EQ(result.hr, 0);

  int mode = -1;
  float sag = 0.f, last = 0.f;
  SceneSag(mode, sag, last);
  EXPECT_EQ(mode, LUMO_EXPECT_SAG_MODE);
  EXPECT_EQ(sag, 0.2f);
  EXPECT_EQ(last, LUMO_EXPECT_SAG_LAST);
  EXPECT_EQ(QORGet3DAccuracyMode(), 1);
  EXPECT_EQ(QORGetAxisSystemLength(), 35);
}

TEST_F(LumoPartListenerEnvironment, PartActivationLooksUpTheContextUnlessVisuAsyncIsOff) {
  BrelCommand op = Listener();
  ASSERT_TRUE(op);
  Ovn::Parameters in;
  in.WriteBool("AppSwitchCase", false);
  in.WriteBool("UIActivationStarted", true);
  WriteUnreadableContextNode(in);
  QORSet3DAccuracyMode(0);
  EXPECT_EQ(op->OnCommand(in, channel_).hr, 0);
  // The lookup reports the unreadable node on the input set.
  const bool lookedUp = std::getenv("LumoNoVisuAsync") == nullptr;
  EXPECT_EQ(in.GetPublishedErrors().size(), lookedUp ? 1u : 0u);
  int mode = -1;
  float sag = -1.f, last = -1.f;
  SceneSag(mode, sag, last);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(sag, 0.f);
  EXPECT_EQ(QORGet3DAccuracyMode(), 0);
}

}  // namespace
}  // namespace lumocstest
