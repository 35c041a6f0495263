// What the library's tests share: the library loaded as the host loads it, a
// current session, and the session's scene settings read back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "BrelHostLoader.h"
#include "OvnISceneFactory.h"
#include "OvnSceneSettings.h"
#include "OvnSelectionObject.h"
#include "QORSession.h"

namespace lumocstest {

inline constexpr const char* kSessionName = "LumoCSServicesTest";

class ListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library_ = loader_.Load("LumoCSServices", error);
    ASSERT_NE(library_, nullptr) << error;
    QORSession* session = nullptr;
    ASSERT_EQ(QORSession::CreateSession(kSessionName, session), S_OK);
  }
  // The scene settings the listener sets are the process's: given back as
  // they were.
  void TearDown() override {
    QORSet3DAccuracyMode(accuracyMode_);
    QORSetAxisSystemLength(axisSystemLength_);
    QORSession::DeleteSession(kSessionName);
  }

  BrelCommand Listener() {
    BrelCommand op = library_->CreateCommand(node_, "LumoPartListenerOperation", 1);
    EXPECT_TRUE(op);
    return op;
  }

  // The sag information of the session's scene.
  static void SceneSag(int& mode, float& sag, float& last) {
    OvnISceneFactory_var factory(QORSession::GetPtrSession());
    ASSERT_TRUE(factory);
    OvnScene* raw = nullptr;
    ASSERT_EQ(factory->GetScene(raw), S_OK);
    OvnScene_var scene;
    scene.attach(raw);
    OvnSceneSettings settings;
    scene->GetSceneSettings(settings);
    settings.Get3DSagInformations(mode, sag, last);
  }

  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  Ovn::Node node_;
  Ovn::Channel channel_;
  const int accuracyMode_ = QORGet3DAccuracyMode();
  const int axisSystemLength_ = QORGetAxisSystemLength();
};

// A context node that the selection unserialiser refuses (no tree key).
inline void WriteUnreadableContextNode(Ovn::Parameters& in) {
  Ovn::Parameters nested;
  ASSERT_EQ(nested.WriteString("idPath", "root/part"), S_OK);
  ASSERT_EQ(in.WriteObjectPrivate("CurrentContextNode", OvnSelectionObject::_Type, nested), S_OK);
}

}  // namespace lumocstest
