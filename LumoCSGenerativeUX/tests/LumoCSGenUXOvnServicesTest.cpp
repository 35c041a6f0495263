// The 3D view tree key handed out from the session's scene.
#include <gtest/gtest.h>

#include "LumoCSGenUXOvnServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OvnViewTreeKey.h"
#include "QORSession.h"

namespace {

constexpr const char* kSessionName = "LumoGenUXOvnServicesSession";

using Getter = OvnViewTreeKey* (*)();
struct GetterRow {
  const char* name;
  Getter get;
};
const GetterRow kGetters[] = {{"Get3DViewTreekey", &LumoCSGenUXOvnServices::Get3DViewTreekey},
                              {"GetTreeViewTreekey", &LumoCSGenUXOvnServices::GetTreeViewTreekey}};

TEST(LumoCSGenUXOvnServices, WithoutSessionThereIsNoKey) {
  ASSERT_EQ(QORSession::GetPtrSession(), nullptr);
  for (const GetterRow& row : kGetters) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.get(), nullptr);
  }
}

class LumoCSGenUXOvnServicesSession : public ::testing::Test {
 protected:
  void SetUp() override {
    QORSession* session = nullptr;
    ASSERT_EQ(QORSession::CreateSession(kSessionName, session), S_OK);
    ASSERT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()), S_OK);
    ASSERT_TRUE(manager);
  }
  void TearDown() override {
    if (manager) manager->ReleaseScene();
    manager.reset();
    QORSession::DeleteSession(kSessionName);
  }
  OrrinISessionServerManager_var manager;
};

TEST_F(LumoCSGenUXOvnServicesSession, WithoutSceneThereIsNoKey) {
  for (const GetterRow& row : kGetters) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.get(), nullptr);
  }
}

TEST_F(LumoCSGenUXOvnServicesSession, TheSceneIsTheKeyAndItsReferenceGoesToTheCaller) {
  auto* scene = new OvnViewTreeKey;
  ASSERT_EQ(manager->SetScene(scene), S_OK);
  const ULONG held = scene->GetRefCount();
  for (const GetterRow& row : kGetters) {
    SCOPED_TRACE(row.name);
    OvnViewTreeKey* key = row.get();
    EXPECT_EQ(key, scene);
    EXPECT_EQ(scene->GetRefCount(), held + 1);
    if (key) key->Release();
  }
  EXPECT_EQ(manager->ReleaseScene(), S_OK);
  EXPECT_EQ(scene->Release(), 0u);
}

// A scene that is not a tree key gives no key, and keeps no extra reference.
class PlainScene : public OvnViewModelSharableObject {};

TEST_F(LumoCSGenUXOvnServicesSession, ASceneThatIsNoTreeKeyGivesNoneAndLeaksNothing) {
  auto* scene = new PlainScene;
  ASSERT_EQ(manager->SetScene(scene), S_OK);
  const ULONG held = scene->GetRefCount();
  EXPECT_EQ(LumoCSGenUXOvnServices::Get3DViewTreekey(), nullptr);
  EXPECT_EQ(scene->GetRefCount(), held);
  EXPECT_EQ(manager->ReleaseScene(), S_OK);
  EXPECT_EQ(scene->Release(), 0u);
}

}  // namespace
