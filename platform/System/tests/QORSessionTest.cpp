#include <gtest/gtest.h>

#include <vector>

#include "QORDictionary.h"
#include "QORSession.h"

namespace {

constexpr IID IID_TestSessionItf = {0x7a11c0de, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

int destroyed = 0;
bool sessionSeenInTeardown = true;
// Each state an extension was asked to move to, with the state it was in then.
struct StateChange {
  int from;
  int to;
  bool operator==(const StateChange&) const = default;
};
std::vector<StateChange> stateChanges;

class SessionState : public QORBaseUnknown {
 public:
  HRESULT ChangeComponentState(int newState) override {
    stateChanges.push_back({GetComponentState(), newState});
    return QORBaseUnknown::ChangeComponentState(newState);
  }

 protected:
  ~SessionState() override {
    ++destroyed;
    sessionSeenInTeardown = QORSession::GetPtrSession() != nullptr;
  }
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_TestSessionItf ? this : QORBaseUnknown::QueryOwnInterface(iid);
  }
};

class Sessions : public ::testing::Test {
 protected:
  void SetUp() override {
    destroyed = 0;
    stateChanges.clear();
    ASSERT_EQ(QORRegisterExtension<SessionState>("TestSessionState", QORExtensionKind::Data, "QORSession",
                                                 IID_TestSessionItf, "TestSessionFw"),
              S_OK);
  }
  void TearDown() override {
    if (QORSession* s = QORSession::GetPtrSession()) QORSession::DeleteSession(s->GetName().CastToCharPtr());
    QORDictionary::RemoveFramework("TestSessionFw");
  }
};

}  // namespace

TEST_F(Sessions, OneCurrentSessionAtATime) {
  EXPECT_EQ(QORSession::GetPtrSession(), nullptr);
  QORSession* session = nullptr;
  ASSERT_EQ(QORSession::CreateSession("First", session), S_OK);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(QORSession::GetPtrSession(), session);
  EXPECT_EQ(session->GetName().str(), "First");
  EXPECT_STREQ(session->GetLateType(), "QORSession");

  QORSession* other = session;
  EXPECT_EQ(QORSession::CreateSession("Second", other), E_FAIL);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(QORSession::GetPtrSession(), session);
  EXPECT_EQ(QORSession::CreateSession("", other), E_INVALIDARG);
}

TEST_F(Sessions, DeleteNeedsTheCurrentSessionsName) {
  QORSession* session = nullptr;
  ASSERT_EQ(QORSession::CreateSession("First", session), S_OK);
  EXPECT_EQ(QORSession::DeleteSession("Other"), E_FAIL);
  EXPECT_EQ(QORSession::DeleteSession(nullptr), E_FAIL);
  EXPECT_EQ(QORSession::GetPtrSession(), session);
  EXPECT_EQ(QORSession::DeleteSession("First"), S_OK);
  EXPECT_EQ(QORSession::GetPtrSession(), nullptr);
  EXPECT_EQ(QORSession::DeleteSession("First"), E_FAIL);
  // A new session can follow.
  ASSERT_EQ(QORSession::CreateSession("Again", session), S_OK);
}

TEST_F(Sessions, ExtensionsLiveAsLongAsTheSession) {
  QORSession* session = nullptr;
  ASSERT_EQ(QORSession::CreateSession("First", session), S_OK);
  void* p1 = nullptr;
  void* p2 = nullptr;
  ASSERT_EQ(session->QueryInterface(IID_TestSessionItf, &p1), S_OK);
  ASSERT_EQ(session->QueryInterface(IID_TestSessionItf, &p2), S_OK);
  EXPECT_EQ(p1, p2);
  static_cast<QORBaseUnknown*>(p1)->Release();
  static_cast<QORBaseUnknown*>(p2)->Release();
  EXPECT_EQ(destroyed, 0);

  ASSERT_EQ(QORSession::DeleteSession("First"), S_OK);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(sessionSeenInTeardown);  // no longer current while its extensions go
}

TEST_F(Sessions, AReferenceHeldElsewhereKeepsADeletedSessionAlive) {
  QORSession* session = nullptr;
  ASSERT_EQ(QORSession::CreateSession("First", session), S_OK);
  void* p = nullptr;
  ASSERT_EQ(session->QueryInterface(IID_TestSessionItf, &p), S_OK);
  ASSERT_EQ(QORSession::DeleteSession("First"), S_OK);
  EXPECT_EQ(QORSession::GetPtrSession(), nullptr);
  EXPECT_EQ(destroyed, 0);
  static_cast<QORBaseUnknown*>(p)->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Sessions, SessionAndItsNewExtensionsAreInService) {
  QORSession* session = nullptr;
  ASSERT_EQ(QORSession::CreateSession("First", session), S_OK);
  EXPECT_EQ(session->GetComponentState(), QORComponentStateInService);

  void* p = nullptr;
  ASSERT_EQ(session->QueryInterface(IID_TestSessionItf, &p), S_OK);
  auto* extension = static_cast<QORBaseUnknown*>(p);
  const std::vector<StateChange> expected = {{QORComponentStateCreated, QORComponentStateBound},
                                             {QORComponentStateBound, QORComponentStateInService}};
  EXPECT_EQ(stateChanges, expected);
  EXPECT_EQ(extension->GetComponentState(), QORComponentStateInService);

  // Found again, the extension is not moved again.
  void* again = nullptr;
  ASSERT_EQ(session->QueryInterface(IID_TestSessionItf, &again), S_OK);
  EXPECT_EQ(stateChanges, expected);
  static_cast<QORBaseUnknown*>(again)->Release();
  extension->Release();

  // Destroyed with its session, without another state change.
  ASSERT_EQ(QORSession::DeleteSession("First"), S_OK);
  ASSERT_EQ(destroyed, 1);
  EXPECT_EQ(stateChanges, expected);
}

TEST_F(Sessions, ChangeComponentStateRefusesAnUnknownState) {
  QORSession* session = nullptr;
  ASSERT_EQ(QORSession::CreateSession("First", session), S_OK);
  const struct {
    int state;
    HRESULT hr;
    int after;
  } cases[] = {
      {QORComponentStateClosing, S_OK, QORComponentStateClosing},
      {-1, E_INVALIDARG, QORComponentStateClosing},
      {QORComponentStateBound, S_OK, QORComponentStateBound},
      {4, E_INVALIDARG, QORComponentStateBound},
      {QORComponentStateCreated, S_OK, QORComponentStateCreated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(session->ChangeComponentState(c.state), c.hr);
    EXPECT_EQ(session->GetComponentState(), c.after);
  }
}
