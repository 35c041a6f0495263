// Connection services: the test provider's account check, the server
// provider's store lookup and ticket check, the PLM error stack, security
// contexts, and the record of what a connection received.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "QORPLMAccessTestSupport.h"
#include "QORPLMStoreTestHooks.h"

using namespace qorplmtest;

namespace {

constexpr const char* kTst = QORPLMConnectionServices::kTestProvider;
constexpr const char* kPlm1 = QORPLMConnectionServices::kServerProvider;

std::vector<std::string> StackIds() {
  QORPLMErrorStack* stack = nullptr;
  EXPECT_EQ(S_OK, QORPLMComponentServices::GetPLMErrorStack(stack));
  std::vector<std::string> ids;
  if (!stack) {
    ADD_FAILURE() << "no PLM error stack";
    return ids;
  }
  for (int i = 1; i <= stack->GetCount(); ++i) {
    const QORError_var error = stack->GetError(i);
    EXPECT_TRUE(error);
    if (!error) continue;
    EXPECT_EQ(QORPLMMessageCatalog, error->GetMsgCatalog().str());
    ids.push_back(error->GetMsgId().str());
  }
  return ids;
}

std::string StackText() {
  QORPLMErrorStack* stack = nullptr;
  QORPLMComponentServices::GetPLMErrorStack(stack);
  std::string text;
  for (int i = 1; i <= stack->GetCount(); ++i) text += stack->GetError(i)->GetNLSMessage().str() + "\n";
  return text;
}

bool Connected(const char* provider) {
  bool connected = true;
  EXPECT_EQ(S_OK, QORPLMConnectionServices::IsConnected(provider, connected));
  return connected;
}

class QORPLMTstConnectionTest : public QORPLMAccessTest {};

// A server store under QOR_PLM1_STORE_ROOT, with an account and two tickets.
class QORPLMServerConnectionTest : public QORPLMAccessTest {
 protected:
  void SetUp() override {
    QORPLMAccessTest::SetUp();
    ASSERT_EQ(0, setenv(QORPLMStoreLocation::kServerStoreRootVariable, root_.path().c_str(), 1));
    std::filesystem::path folder;
    ASSERT_EQ(S_OK, QORPLMStoreLocation::ServerStoreFolder(Address(), folder));
    std::unique_ptr<QORPLMStore> store;
    ASSERT_EQ(S_OK, QORPLMStore::Open(folder, store));
    ASSERT_EQ(S_OK, store->AddAccount("bob", "pw"));
    ASSERT_EQ(S_OK, store->AddLoginTicket("bob", "TICKET-1"));
    ASSERT_EQ(S_OK, store->AddLoginTicket("bob", "TICKET-2"));
  }
  void TearDown() override {
    QORPLMConnectionServices::Disconnect(kPlm1);
    unsetenv(QORPLMStoreLocation::kServerStoreRootVariable);
    QORPLMAccessTest::TearDown();
  }
  static QORPLMServerAddress Address() { return {"https", "plm.example.com", "8443", "app", "TENANT1"}; }
  static QORPLMConnectionParameters Parameters(const char* ticket, const char* host = "plm.example.com") {
    return {{"Security.LoginTicket", ticket}, {"Environment.ServerProtocol", "https"},
            {"Environment.ServerName", host}, {"Environment.ServerPort", "8443"},
            {"Environment.URI", "app"},       {"Environment.OnlineInstance", "TENANT1"}};
  }

  TempFolder root_;
};

}  // namespace

TEST_F(QORPLMTstConnectionTest, ChecksUserAndPasswordAgainstTheAccounts) {
  const struct {
    const char* user;
    const char* password;
    HRESULT expected;
  } rows[] = {
      {kUser, kPassword, S_OK},
      {kUser, "s3cret", QOR_PLM_E_LOGIN_REFUSED},
      {kUser, "", QOR_PLM_E_LOGIN_REFUSED},
      {"mallory", kPassword, QOR_PLM_E_LOGIN_REFUSED},
      {"", kPassword, QOR_PLM_E_LOGIN_REFUSED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.user) + " / " + row.password);
    EXPECT_EQ(row.expected, ConnectTst(row.user, row.password));
    EXPECT_EQ(SUCCEEDED(row.expected), Connected(kTst));
    if (FAILED(row.expected)) {
      EXPECT_EQ(std::vector<std::string>{"LoginRefused"}, StackIds());
      // The message names the user, never the password.
      EXPECT_EQ(std::string::npos, StackText().find(kPassword));
    } else {
      EXPECT_TRUE(StackIds().empty());
    }
    QORPLMConnectionServices::Disconnect(kTst);
  }
}

TEST_F(QORPLMTstConnectionTest, RefusedConnectionKeepsTheEarlierOneAndAConnectEmptiesTheStack) {
  ASSERT_EQ(S_OK, ConnectTst());
  EXPECT_EQ(QOR_PLM_E_LOGIN_REFUSED, ConnectTst(kUser, "wrong"));
  EXPECT_EQ(1u, StackIds().size());
  EXPECT_TRUE(Connected(kTst));
  QORUnicodeString user, context, role, organization, project, location;
  ASSERT_EQ(S_OK, QORPLMConnectionTools::GetSecurityInfos(kTst, user, context, role, organization, project,
                                                          location));
  EXPECT_EQ(kUser, user.str());
  // The next connection starts with an empty stack.
  EXPECT_EQ(S_OK, ConnectTst());
  EXPECT_TRUE(StackIds().empty());
}

TEST_F(QORPLMTstConnectionTest, RefusesMalformedRepositoryTexts) {
  const std::string folder = seeded_.Folder().string();
  const std::string rows[] = {"", folder, folder + "/database.xml#", folder + "/database.xml#" + folder + "x",
                              "/database.xml#"};
  for (const std::string& repository : rows) {
    SCOPED_TRACE(repository);
    EXPECT_EQ(E_INVALIDARG,
              QORPLMConnectionServices::ConnectToProvider(kTst, kUser, kPassword, repository, kContext));
    EXPECT_EQ(std::vector<std::string>{"InvalidRepository"}, StackIds());
    EXPECT_FALSE(Connected(kTst));
  }
}

// A folder without a store has no account: the login is refused and nothing
// is created, neither the missing folders nor an empty store file.
TEST_F(QORPLMTstConnectionTest, ARefusedLoginCreatesNothingOnDisk) {
  TempFolder parent;
  const std::filesystem::path missing = parent.path() / "typo" / "deeper" / "repository";
  const std::filesystem::path empty = parent.path() / "empty";
  ASSERT_TRUE(std::filesystem::create_directory(empty));
  for (const std::filesystem::path& folder : {missing, empty}) {
    SCOPED_TRACE(folder.string());
    EXPECT_EQ(QOR_PLM_E_LOGIN_REFUSED,
              QORPLMConnectionServices::ConnectToProvider(
                  kTst, kUser, kPassword, QORPLMStoreLocation::TstRepositoryText(folder.string()), kContext));
    EXPECT_EQ(std::vector<std::string>{"LoginRefused"}, StackIds());
    EXPECT_FALSE(Connected(kTst));
  }
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(parent.path() / "typo", ec));
  EXPECT_TRUE(std::filesystem::is_empty(empty, ec));
}

TEST_F(QORPLMTstConnectionTest, ProvidersTakeOnlyTheirOwnForm) {
  EXPECT_EQ(E_INVALIDARG,
            QORPLMConnectionServices::ConnectToProvider(kPlm1, kUser, kPassword, Repository(), kContext));
  EXPECT_EQ(std::vector<std::string>{"UnknownProvider"}, StackIds());
  EXPECT_EQ(E_INVALIDARG, QORPLMConnectionServices::ConnectToProvider(kTst, QORPLMConnectionParameters{}));
  EXPECT_EQ(E_INVALIDARG,
            QORPLMConnectionServices::ConnectToProvider("XYZ", kUser, kPassword, Repository(), kContext));
  bool connected = true;
  EXPECT_EQ(E_INVALIDARG, QORPLMConnectionServices::IsConnected("XYZ", connected));
  EXPECT_FALSE(connected);
  EXPECT_EQ(E_INVALIDARG, QORPLMConnectionServices::Disconnect("XYZ"));
}

TEST_F(QORPLMTstConnectionTest, DisconnectAndIsConnected) {
  EXPECT_FALSE(Connected(kTst));
  EXPECT_EQ(S_FALSE, QORPLMConnectionServices::Disconnect(kTst));
  ASSERT_EQ(S_OK, ConnectTst());
  EXPECT_TRUE(Connected(kTst));
  EXPECT_FALSE(Connected(kPlm1));
  EXPECT_EQ(S_OK, QORPLMConnectionServices::Disconnect(kTst));
  EXPECT_FALSE(Connected(kTst));
  EXPECT_EQ(S_FALSE, QORPLMConnectionServices::Disconnect(kTst));
}

TEST_F(QORPLMTstConnectionTest, SecurityInfosAndContextSwitch) {
  QORUnicodeString user, context, role, organization, project, location;
  EXPECT_EQ(E_FAIL, QORPLMConnectionTools::GetSecurityInfos(kTst, user, context, role, organization, project,
                                                            location));
  EXPECT_EQ(E_FAIL, QORPLMConnectionServices::SwitchSecurityContext(kTst, "A.B.C"));
  ASSERT_EQ(S_OK, ConnectTst());
  ASSERT_EQ(S_OK, QORPLMConnectionTools::GetSecurityInfos(kTst, user, context, role, organization, project,
                                                          location));
  EXPECT_EQ(kUser, user.str());
  EXPECT_EQ(kContext, context.str());
  EXPECT_EQ("ZORPADMIN", role.str());
  EXPECT_EQ("ADMIN", organization.str());
  EXPECT_EQ("DEFAULT", project.str());
  EXPECT_EQ(seeded_.Folder().string(), location.str());

  EXPECT_EQ(S_OK, QORPLMConnectionServices::SwitchSecurityContext(kTst, "Designer.Org2.Project9"));
  ASSERT_EQ(S_OK, QORPLMConnectionTools::GetSecurityInfos(kTst, user, context, role, organization, project,
                                                          location));
  EXPECT_EQ("Designer.Org2.Project9", context.str());
  EXPECT_EQ("Project9", project.str());

  for (const char* bad : {"", "A.B", "A..C", ".B.C", "A.B.", "A.B.C.D"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(E_INVALIDARG, QORPLMConnectionServices::SwitchSecurityContext(kTst, bad));
  }
  ASSERT_EQ(S_OK, QORPLMConnectionTools::GetSecurityInfos(kTst, user, context, role, organization, project,
                                                          location));
  EXPECT_EQ("Designer.Org2.Project9", context.str());
  EXPECT_EQ(E_INVALIDARG, QORPLMConnectionTools::GetSecurityInfos("XYZ", user, context, role, organization,
                                                                  project, location));
}

TEST_F(QORPLMTstConnectionTest, RecordsWhatItReceivedOnlyWhenRecording) {
  ASSERT_EQ(S_OK, ConnectTst());
  EXPECT_TRUE(QORPLMTestHooks::GetConnectionRecord().empty());
  QORPLMTestHooks::SetRecording(true);
  ASSERT_EQ(QOR_PLM_E_LOGIN_REFUSED, ConnectTst(kUser, "other"));
  QORPLMTestHooks::SetRecording(false);
  const auto record = QORPLMTestHooks::GetConnectionRecord();
  ASSERT_EQ(1u, record.size());
  EXPECT_EQ(kTst, record[0].provider.str());
  EXPECT_FALSE(record[0].withParameters);
  EXPECT_EQ(kUser, record[0].user.str());
  EXPECT_EQ("other", record[0].password.str());
  EXPECT_EQ(Repository(), record[0].repository.str());
  EXPECT_EQ(kContext, record[0].securityContext.str());
}

TEST_F(QORPLMTstConnectionTest, AStoreFailureRefusesTheConnection) {
  QORPLMStoreFaultInjector injector;
  injector.FailOperation(QORPLMStoreOperation::kCheckPassword, 1, E_FAIL);
  injector.Install();
  EXPECT_EQ(E_FAIL, ConnectTst());
  EXPECT_EQ(std::vector<std::string>{"LoginRefused"}, StackIds());
  EXPECT_FALSE(Connected(kTst));
  EXPECT_EQ(S_OK, ConnectTst());
}

TEST_F(QORPLMServerConnectionTest, ChecksTheTicketAndRecordsTheParametersInOrder) {
  QORPLMTestHooks::SetRecording(true);
  ASSERT_EQ(S_OK, QORPLMConnectionServices::ConnectToProvider(kPlm1, Parameters("TICKET-1")));
  EXPECT_TRUE(Connected(kPlm1));
  EXPECT_FALSE(Connected(kTst));
  const auto record = QORPLMTestHooks::GetConnectionRecord();
  ASSERT_EQ(1u, record.size());
  EXPECT_EQ(kPlm1, record[0].provider.str());
  EXPECT_TRUE(record[0].withParameters);
  const QORPLMConnectionParameters expected = Parameters("TICKET-1");
  ASSERT_EQ(expected.size(), record[0].parameters.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].name.str(), record[0].parameters[i].name.str());
    EXPECT_EQ(expected[i].value.str(), record[0].parameters[i].value.str());
  }
  QORUnicodeString user, context, role, organization, project, location;
  ASSERT_EQ(S_OK, QORPLMConnectionTools::GetSecurityInfos(kPlm1, user, context, role, organization, project,
                                                          location));
  EXPECT_EQ("bob", user.str());
  EXPECT_TRUE(context.IsEmpty());
  EXPECT_EQ(S_OK, QORPLMConnectionServices::SwitchSecurityContext(kPlm1, "VPLMDesigner.Company.Standard"));
}

TEST_F(QORPLMServerConnectionTest, RefusalsLeaveTheirReasonOnTheStack) {
  const struct {
    const char* name;
    QORPLMConnectionParameters parameters;
    HRESULT expected;
    const char* id;
  } rows[] = {
      {"wrong ticket", Parameters("TICKET-3"), QOR_PLM_E_LOGIN_REFUSED, "LoginRefused"},
      {"empty ticket", Parameters(""), E_INVALIDARG, "MissingParameter"},
      {"no ticket", {{"Environment.ServerName", "plm.example.com"}}, E_INVALIDARG, "MissingParameter"},
      {"no host", {{"Security.LoginTicket", "TICKET-1"}}, E_INVALIDARG, "MissingParameter"},
      {"unknown server", Parameters("TICKET-1", "other.example.com"), QOR_PLM_E_NOT_FOUND, "ServerUnknown"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, QORPLMConnectionServices::ConnectToProvider(kPlm1, row.parameters));
    EXPECT_EQ(std::vector<std::string>{row.id}, StackIds());
    EXPECT_FALSE(Connected(kPlm1));
  }
  // The unknown server's folder was not made into a new store.
  std::filesystem::path folder;
  ASSERT_EQ(S_OK, QORPLMStoreLocation::ServerStoreFolder(
                      {"https", "other.example.com", "8443", "app", "TENANT1"}, folder));
  EXPECT_FALSE(std::filesystem::exists(folder));

  unsetenv(QORPLMStoreLocation::kServerStoreRootVariable);
  EXPECT_EQ(QOR_PLM_E_NOT_CONFIGURED,
            QORPLMConnectionServices::ConnectToProvider(kPlm1, Parameters("TICKET-1")));
  EXPECT_EQ(std::vector<std::string>{"ServerNotConfigured"}, StackIds());
}

TEST_F(QORPLMServerConnectionTest, ReconnectingChecksTheNewTicket) {
  ASSERT_EQ(S_OK, QORPLMConnectionServices::ConnectToProvider(kPlm1, Parameters("TICKET-1")));
  EXPECT_EQ(QOR_PLM_E_LOGIN_REFUSED,
            QORPLMConnectionServices::ConnectToProvider(kPlm1, Parameters("forged")));
  EXPECT_TRUE(Connected(kPlm1));
  EXPECT_EQ(S_OK, QORPLMConnectionServices::ConnectToProvider(kPlm1, Parameters("TICKET-2")));
  EXPECT_TRUE(Connected(kPlm1));
}
