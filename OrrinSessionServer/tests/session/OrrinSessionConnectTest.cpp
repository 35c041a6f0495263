// Connection commands: the URL split and connection parameters of the server
// provider, the test provider's credentials and folder with their
// environment fallbacks, reconnection, disconnection and the state queries.
#include <stdlib.h>

#include "OrrinSessionTestSupport.h"
#include "QORIPLMComponent.h"
#include "QORIPLMSpace.h"
#include "QORPLMConnectionTools.h"
#include "QORPLMSpaceServices.h"
#include "QORPLMStoreLocation.h"

namespace orrinsessiontest {
namespace {

// Runs the session commands by name through Run and checks three places where a connect leaves its
// traces: the JSON the client gets back, the recorded ConnectToProvider calls, and the state kept
// by the session manager and the security infos. Two providers are exercised: server input names a
// URL, a ticket and a tenant, while the tenant TST selects the test provider with credentials and
// a folder. The call record grows from one command to the next, so a test clears it before the
// call it wants to count. Server tests need SeedServer first, since a connect without a seeded
// store is refused.
class OrrinSessionConnection : public SessionCommandTest {
 protected:
  // Clears the variables that can supply credentials or a folder before the base fixture starts,
  // so a value from the calling shell or an earlier test in the process cannot stand in for an
  // argument that a test leaves out.
  void SetUp() override {
    for (const char* name :
         {"VEXTTarvikUser", "VEXTTarvikPasswd", "NORB_VEXT_TSTPROVIDER", "NORB_VEXT_TSTProvider"})
      unsetenv(name);
    SessionCommandTest::SetUp();
  }

  // Seeds the server store of the example server under a root of its own.
  void SeedServer() {
    // The root must be in the environment before ServerStoreFolder runs, because the same variable
    // leads both this helper and the later connect to one folder.
    ASSERT_EQ(setenv(QORPLMStoreLocation::kServerStoreRootVariable, serverRoot_.str().c_str(), 1), 0);
    std::filesystem::path folder;
    // The store is addressed by protocol, host, port, path and tenant. These five must match what
    // the connect derives from kUrl and the tenant "acme", which arrives as "ACME"; with another
    // spelling the connect would look for a store that was not seeded.
    ASSERT_EQ(QORPLMStoreLocation::ServerStoreFolder({"https", kHost, "8443", "plm", "ACME"}, folder), S_OK);
    std::string error;
    ASSERT_EQ(ExampleProductStore::Seed(folder, error), S_OK) << error;
    // Set once the seed has succeeded; tests compare it with the location reported for PLM1.
    serverStore_ = folder;
  }

  // Builds param_input for the server provider. The security context key is left out altogether
  // when none is given, so the command sees a missing key and not an empty value.
  static ordered_json ServerInput(const char* ticket, const char* securityContext = nullptr) {
    ordered_json input = {{"_urlVaultra", kUrl}, {"_loginTicket", ticket}, {"_tenant", "acme"}};
    if (securityContext) input["_securityContext"] = securityContext;
    return input;
  }

  // The connection parameters of the one ConnectToProvider call recorded.
  static std::vector<std::pair<std::string, std::string>> RecordedParameters() {
    // The helper returns a value, so it uses EXPECT macros and hands back an empty list on a wrong
    // count: ASSERT macros need a void function, and record[0] must not be read from an empty
    // record.
    std::vector<std::pair<std::string, std::string>> parameters;
    const std::vector<QORPLMConnectionRecord> record = QORPLMTestHooks::GetConnectionRecord();
    EXPECT_EQ(record.size(), 1u);
    if (record.size() != 1) return parameters;
    EXPECT_EQ(record[0].provider.str(), "PLM1");
    EXPECT_TRUE(record[0].withParameters);
    // Copies names and values in the order recorded. The caller compares whole vectors, so a
    // changed order of parameters fails the test as well as a changed value.
    for (const QORPLMConnectionParameter& p : record[0].parameters)
      parameters.emplace_back(p.name.str(), p.value.str());
    return parameters;
  }

  // Fetches the manager afresh on each call. The result may be empty if the lookup fails, which is
  // why tests assert it before they call through it.
  static OrrinISessionServerManager_var Manager() {
    OrrinISessionServerManager_var manager;
    EXPECT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()), S_OK);
    return manager;
  }

  // Renames the loaded root, an unsaved change of the open model.
  static void RenameRoot(const char* name) {
    // Works on the resolution space of the current session, so the root has to be loaded already,
    // by OpenRoot for instance. Nothing is saved here: the new name stays in memory until a save
    // command runs.
    QORIPLMSpace_var space;
    ASSERT_EQ(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()), S_OK);
    QORPLMPhysicalId id;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kRootId, id), S_OK);
    QORIPLMComponent_var root;
    ASSERT_EQ(space->GetLoadedComponent(id, IID_QORIPLMComponent, root.put_void()), S_OK);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->SetDisplayName(name), S_OK);
  }

  // Reads the location of the connected store from the security infos. For TST this is the plain
  // folder, whereas the manager's server URL has the form folder/database.xml#folder.
  static std::string ConnectedFolder(const char* provider) {
    QORUnicodeString user, context, role, organization, project, location;
    EXPECT_EQ(QORPLMConnectionTools::GetSecurityInfos(provider, user, context, role, organization, project,
                                                      location),
              S_OK);
    return location.str();
  }

  static constexpr const char* kHost = "plm.example.com";
  static constexpr const char* kUrl = "https://plm.example.com:8443/plm";

  TempFolder serverRoot_;
  std::filesystem::path serverStore_;
};

TEST_F(OrrinSessionConnection, SplitsTheServerUrlIntoTheConnectionParameters) {
  const struct {
    const char* url;
    const char* protocol;
    const char* host;
    const char* port;
    const char* uri;
  } rows[] = {
      {"https://plm.example.com:8443/app", "https", "plm.example.com", "8443", "app"},
      {"https://plm.example.com/app", "https", "plm.example.com", "443", "app"},
      {"plm.example.com", "", "plm.example.com", "", ""},
      {"http://plm.example.com/a/b", "http", "plm.example.com", "", "a/b"},
      {"http://plm.example.com:80", "http", "plm.example.com", "80", ""},
      {"plm.example.com:9000/x", "", "plm.example.com", "9000", "x"},
      {"HTTPS://plm.example.com/app", "HTTPS", "plm.example.com", "", "app"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    // RecordedParameters expects exactly one call, so the record of the previous row has to go
    // first.
    QORPLMTestHooks::ClearRecords();
    const CommandRun run = Run("OrrinSessionConnect", 1,
                               {{"_urlVaultra", row.url}, {"_loginTicket", "t-1"}, {"_tenant", "acme"}});
    // No server store is configured: refused, after the parameters were handed over.
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_FALSE(run.HasResult());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Security.LoginTicket", "t-1"},      {"Environment.ServerProtocol", row.protocol},
        {"Environment.ServerName", row.host}, {"Environment.ServerPort", row.port},
        {"Environment.URI", row.uri},         {"Environment.OnlineInstance", "ACME"},
    };
    // The tenant "acme" is expected in upper case as the online instance.
    EXPECT_EQ(RecordedParameters(), expected);
  }
}

TEST_F(OrrinSessionConnection, ServerProviderChecksTheTicketAndReportsTheRefusal) {
  SeedServer();
  // The refused ticket comes first on purpose of the session check below: a refused connect must
  // not have created the modelling session, which could not be seen once a successful one had run.
  const CommandRun refused = Run("OrrinSessionConnect", 1, ServerInput("not-a-ticket"));
  EXPECT_EQ(refused.hr, E_FAIL);
  EXPECT_FALSE(refused.HasResult());
  EXPECT_EQ(refused.Status(), "failure");
  ASSERT_TRUE(refused.Diagnostic().contains("errorList")) << refused.output.ToJSON();
  EXPECT_FALSE(refused.Diagnostic()["errorList"].empty());
  EXPECT_EQ(QORSession::GetPtrSession(), nullptr);

  const CommandRun accepted = Run("OrrinSessionConnect", 1, ServerInput(ExampleProductStore::kLoginTicket));
  EXPECT_EQ(accepted.hr, S_OK) << accepted.output.ToJSON();
  // Comparing the dumped text checks the keys, their order and the absence of extra ones in one
  // go.
  EXPECT_EQ(accepted.Result().dump(), R"({"status_connect":true})");
  EXPECT_EQ(accepted.Diagnostic().dump(), R"({"status_operation":"success"})");
  // The connect made the process's modelling session, which holds the state.
  ASSERT_NE(QORSession::GetPtrSession(), nullptr);
  EXPECT_EQ(QORSession::GetPtrSession()->GetName().str(), "OrrinEng_ComputeServer");
  const OrrinISessionServerManager_var manager = Manager();
  ASSERT_TRUE(manager);
  QORUnicodeString url, ticket;
  // Starts as the opposite of the expected value, so the check fails if GetConnected leaves it
  // untouched.
  bool connected = false;
  manager->GetServerUrl(url);
  manager->GetLoginTicket(ticket);
  manager->GetConnected(connected);
  EXPECT_TRUE(connected);
  EXPECT_EQ(url.str(), kUrl);
  EXPECT_EQ(ticket.str(), ExampleProductStore::kLoginTicket);
  EXPECT_EQ(Run("OrrinSessionIsConnected").Result().dump(), R"({"status_isConnected":true})");
}

TEST_F(OrrinSessionConnection, ReconnectingWithTheSameTicketIsAcceptedWithoutANewConnection) {
  SeedServer();
  ASSERT_EQ(Run("OrrinSessionConnect", 1, ServerInput(ExampleProductStore::kLoginTicket)).hr, S_OK);
  // Drops the record of the first connect, so an empty record afterwards means that the second
  // command answered from the existing connection.
  QORPLMTestHooks::ClearRecords();
  const CommandRun again = Run("OrrinSessionConnect", 1, ServerInput(ExampleProductStore::kLoginTicket));
  EXPECT_EQ(again.hr, S_OK);
  EXPECT_EQ(again.Result().dump(), R"({"status_connect":true})");
  EXPECT_TRUE(QORPLMTestHooks::GetConnectionRecord().empty());
}

TEST_F(OrrinSessionConnection, ReconnectingWithAnotherTicketChecksIt) {
  SeedServer();
  {
    // The block ends the life of this store object before the command connects, so the test's own
    // handle is closed by then. The added ticket belongs to the same user as the seeded one.
    std::unique_ptr<QORPLMStore> store;
    ASSERT_EQ(QORPLMStore::Open(serverStore_, store), S_OK);
    ASSERT_EQ(store->AddLoginTicket(ExampleProductStore::kUser, "renewed-ticket"), S_OK);
  }
  ASSERT_EQ(Run("OrrinSessionConnect", 1, ServerInput(ExampleProductStore::kLoginTicket)).hr, S_OK);
  // LoadExtension can fail fatally, but that alone would only leave the helper; the macro also
  // ends the test.
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  OpenRoot();

  QORPLMTestHooks::ClearRecords();
  const CommandRun forged = Run("OrrinSessionConnect", 1, ServerInput("forged-ticket"));
  EXPECT_EQ(forged.hr, E_FAIL);
  EXPECT_FALSE(forged.HasResult());
  ASSERT_TRUE(forged.Diagnostic().contains("errorList")) << forged.output.ToJSON();
  // One recorded call shows that the different ticket was handed to the provider to be checked,
  // and not refused beforehand by a comparison with the current ticket.
  ASSERT_EQ(QORPLMTestHooks::GetConnectionRecord().size(), 1u);
  // The refusal leaves the earlier connection and its open model as they were.
  QORUnicodeString ticket;
  ASSERT_TRUE(Manager());
  Manager()->GetLoginTicket(ticket);
  EXPECT_EQ(ticket.str(), ExampleProductStore::kLoginTicket);
  EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));

  const CommandRun renewed = Run("OrrinSessionConnect", 1, ServerInput("renewed-ticket"));
  EXPECT_EQ(renewed.hr, S_OK) << renewed.output.ToJSON();
  ASSERT_TRUE(Manager());
  Manager()->GetLoginTicket(ticket);
  EXPECT_EQ(ticket.str(), "renewed-ticket");
  // A renewed ticket for the same server and tenant keeps the model open, unlike a change of
  // tenant, which closes it.
  EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
}

TEST_F(OrrinSessionConnection, SwitchesToTheSecurityContextAsked) {
  SeedServer();
  // The rows build on one another within one connection: the first connects with a context, the
  // second asks for it again, the third switches to another, and the last is refused. Reordering
  // them changes what each one tests.
  const struct {
    const char* context;
    HRESULT hr;
  } rows[] = {
      {"Designer.Acme.Bike", S_OK},
      {"Designer.Acme.Bike", S_OK},  // the current one: nothing to switch
      {"Reviewer.Acme.Bike", S_OK},
      {"not-a-context", E_FAIL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.context);
    const CommandRun run =
        Run("OrrinSessionConnect", 1, ServerInput(ExampleProductStore::kLoginTicket, row.context));
    EXPECT_EQ(run.hr, row.hr) << run.output.ToJSON();
    QORUnicodeString user, context, role, organization, project, location;
    // The security infos must still be readable after the refused row too, so a bad context does
    // not cost the connection. The context itself is compared in the successful rows.
    ASSERT_EQ(
        QORPLMConnectionTools::GetSecurityInfos("PLM1", user, context, role, organization, project, location),
        S_OK);
    if (SUCCEEDED(row.hr)) {
      EXPECT_EQ(context.str(), row.context);
    }
  }
}

// A bar splits the credentials into user and password, and an empty half is filled from the
// environment: "|designer-pw" with "designer" and "wrong" in the environment gives "designer" and
// "designer-pw". Without a bar the text is not used at all, so "someone" yields both environment
// values. The first rows show that the tenant TST is recognised in upper, lower and mixed case.
TEST_F(OrrinSessionConnection, TestProviderTakesMissingCredentialsFromTheEnvironment) {
  const struct {
    const char* credentials;
    const char* tenant;
    const char* envUser;
    const char* envPassword;
    const char* user;
    const char* password;
    bool connects;
  } rows[] = {
      {"designer|designer-pw", "TST", nullptr, nullptr, "designer", "designer-pw", true},
      {"designer|designer-pw", "tst", nullptr, nullptr, "designer", "designer-pw", true},
      {"designer|designer-pw", "Tst", nullptr, nullptr, "designer", "designer-pw", true},
      {"designer|wrong", "TST", nullptr, nullptr, "designer", "wrong", false},
      {"", "TST", "designer", "designer-pw", "designer", "designer-pw", true},
      {"designer", "TST", "designer", "designer-pw", "designer", "designer-pw", true},
      {"someone", "TST", "designer", "designer-pw", "designer", "designer-pw", true},
      {"|designer-pw", "TST", "designer", "wrong", "designer", "designer-pw", true},
      {"designer|", "TST", "other", "designer-pw", "designer", "designer-pw", true},
      {"", "TST", nullptr, nullptr, "", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.credentials) + " / " + row.tenant);
    // Both variables are set or removed for each row, as a value left by the row before would
    // otherwise fill in missing credentials.
    row.envUser ? setenv("VEXTTarvikUser", row.envUser, 1) : unsetenv("VEXTTarvikUser");
    row.envPassword ? setenv("VEXTTarvikPasswd", row.envPassword, 1) : unsetenv("VEXTTarvikPasswd");
    QORPLMTestHooks::ClearRecords();
    const CommandRun run = Run("OrrinSessionConnect", 1, TstInput(store_.str(), row.credentials, row.tenant));
    EXPECT_EQ(run.hr, row.connects ? S_OK : E_FAIL) << run.output.ToJSON();
    const std::vector<QORPLMConnectionRecord> record = QORPLMTestHooks::GetConnectionRecord();
    // Refused credentials are recorded too, so the count is one in both outcomes; the assertion
    // also guards the indexing below.
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].provider.str(), "TST");
    EXPECT_EQ(record[0].user.str(), row.user);
    EXPECT_EQ(record[0].password.str(), row.password);
    EXPECT_EQ(record[0].repository.str(), store_.str() + "/database.xml#" + store_.str());
    EXPECT_EQ(record[0].securityContext.str(), "ZORPADMIN.ADMIN.DEFAULT");
    if (row.connects) {
      // The next row uses the same folder, and the test provider refuses a connect to the folder
      // it is already connected to.
      ASSERT_EQ(Run("OrrinSessionDisconnect").hr, S_OK);
    }
  }
}

// An empty folder argument falls back to NORB_VEXT_TSTPROVIDER. With neither present the command
// stops before it calls the provider, which the empty record shows.
TEST_F(OrrinSessionConnection, TestProviderFolderComesFromTheArgumentOrTheEnvironment) {
  testing::internal::CaptureStdout();
  const CommandRun none = Run("OrrinSessionConnect", 1, TstInput(""));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "TSTProviderFolder is undefined!\n");
  EXPECT_EQ(none.hr, E_FAIL);
  EXPECT_TRUE(QORPLMTestHooks::GetConnectionRecord().empty());

  ASSERT_EQ(setenv("NORB_VEXT_TSTPROVIDER", store_.str().c_str(), 1), 0);
  // GoogleTest allows one stdout capture at a time, so each one is read back before the next
  // begins.
  testing::internal::CaptureStdout();
  const CommandRun fromEnvironment = Run("OrrinSessionConnect", 1, TstInput(""));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "TSTProviderFolder is defined: " + store_.str() + "\nTST folder = " + store_.str() + "\n");
  EXPECT_EQ(fromEnvironment.hr, S_OK) << fromEnvironment.output.ToJSON();
  // This name differs from the variable set above in case alone, and POSIX treats the two as
  // separate variables. The first is read as input; the second is where the connect publishes the
  // folder it chose.
  const char* published = getenv("NORB_VEXT_TSTProvider");
  ASSERT_NE(published, nullptr);
  EXPECT_EQ(std::string(published), store_.str());
  QORUnicodeString url;
  ASSERT_TRUE(Manager());
  Manager()->GetServerUrl(url);
  EXPECT_EQ(url.str(), store_.str() + "/database.xml#" + store_.str());
}

// Unlike the server provider, which accepts a repeated connect with the same ticket, this one
// fails it. The refusal comes before the provider is called, and the existing connection stays.
TEST_F(OrrinSessionConnection, TestProviderRefusesTheFolderItIsConnectedTo) {
  ConnectTst();
  QORPLMTestHooks::ClearRecords();
  const CommandRun again = Run("OrrinSessionConnect", 1, TstInput(store_.str()));
  EXPECT_EQ(again.hr, E_FAIL);
  EXPECT_TRUE(QORPLMTestHooks::GetConnectionRecord().empty());
  EXPECT_EQ(Run("OrrinSessionIsConnected").Result().dump(), R"({"status_isConnected":true})");
}

TEST_F(OrrinSessionConnection, ConnectingElsewhereDisconnectsAndClosesTheModelFirst) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  OpenRoot();
  TempFolder other;
  std::string error;
  // The second folder needs a complete store of its own, because a connect to a folder without one
  // fails and would leave the first model open.
  ASSERT_EQ(ExampleProductStore::Seed(other.path(), error), S_OK) << error;
  const CommandRun run = Run("OrrinSessionConnect", 1, TstInput(other.str()));
  EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
  QORUnicodeString url;
  ASSERT_TRUE(Manager());
  Manager()->GetServerUrl(url);
  EXPECT_EQ(url.str(), other.str() + "/database.xml#" + other.str());
  // The model opened from the first folder has to be gone once the manager points at the second.
  EXPECT_FALSE(IsOpened(ExampleProductStore::kRootId));
}

// A connect elsewhere that fails (a typo, another case, a wrong password, a
// server that cannot be reached) leaves the connection, the open model and
// its unsaved change as they were; the change is saved afterwards.
TEST_F(OrrinSessionConnection, FailedConnectElsewhereKeepsTheConnectionAndItsModel) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  OpenRoot();
  // An unsaved change makes a lost model visible: had a failed connect closed and reopened it, the
  // modified state and the new name would be missing at the end.
  RenameRoot("Bicycle Mk II");
  TempFolder other;
  std::string error;
  ASSERT_EQ(ExampleProductStore::Seed(other.path(), error), S_OK) << error;
  // A sibling path that does not exist. The check after the loop makes sure that the failed
  // connect did not create it as an empty store.
  const std::string typo = store_.str() + "-typo";
  const std::string repository = store_.str() + "/database.xml#" + store_.str();
  const struct {
    const char* name;
    ordered_json input;
  } rows[] = {
      {"folder with a typo", TstInput(typo)},
      {"folder in another case", TstInput(Upper(store_.str()))},
      {"wrong password", TstInput(other.str(), std::string(ExampleProductStore::kUser) + "|wrong")},
      {"unreachable server",
       {{"_urlVaultra", "https://nowhere.example.com/plm"}, {"_loginTicket", "t-1"}, {"_tenant", "acme"}}},
  };
  // The rows share one connection and one open model, so damage done by one failed attempt would
  // also show up in the rows after it.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandRun run = Run("OrrinSessionConnect", 1, row.input);
    EXPECT_EQ(run.hr, E_FAIL) << run.output.ToJSON();
    EXPECT_FALSE(run.HasResult());
    EXPECT_EQ(Run("OrrinSessionIsConnected").Result().dump(), R"({"status_isConnected":true})");
    QORUnicodeString url;
    ASSERT_TRUE(Manager());
    Manager()->GetServerUrl(url);
    EXPECT_EQ(url.str(), repository);
    EXPECT_EQ(ConnectedFolder("TST"), store_.str());
    EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
    EXPECT_EQ(Run("OrrinSessionIsModified").Result().dump(), R"({"status_isModified":true})");
    // The published folder must still name the connected store, even though the attempts named
    // others. EXPECT_STREQ also copes with a null from getenv by reporting a failure.
    EXPECT_STREQ(getenv("NORB_VEXT_TSTProvider"), store_.str().c_str());
  }
  // The error_code overload reports a filesystem error without throwing.
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(typo, ec));
  EXPECT_EQ(Run("OrrinSessionSave").Result().dump(), R"({"status_save":true})");
  // Reads the file through a separate reader, so the name is shown to have reached the store and
  // not just the session's memory.
  StoreReader reader(store_.path());
  EXPECT_EQ(reader.Row("SELECT display_name FROM component WHERE physical_id = ?", ExampleProductStore::kRootId),
            std::vector<std::string>{"Bicycle Mk II"});
}

// The tenant names another store of the same server: the same URL and ticket
// with another tenant connect to that tenant's store and close the model of
// the first; a tenant without a store is refused and changes nothing.
TEST_F(OrrinSessionConnection, SameServerAndTicketWithAnotherTenantConnectsToThatTenant) {
  SeedServer();
  std::filesystem::path otherTenant;
  // Differs from SeedServer's folder in the tenant alone. Both stores are filled by the same Seed,
  // so the seeded ticket is valid in either.
  ASSERT_EQ(QORPLMStoreLocation::ServerStoreFolder({"https", kHost, "8443", "plm", "OTHER"}, otherTenant), S_OK);
  std::string error;
  ASSERT_EQ(ExampleProductStore::Seed(otherTenant, error), S_OK) << error;
  ASSERT_EQ(Run("OrrinSessionConnect", 1, ServerInput(ExampleProductStore::kLoginTicket)).hr, S_OK);
  EXPECT_EQ(ConnectedFolder("PLM1"), serverStore_.string());
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  OpenRoot();

  ordered_json input = ServerInput(ExampleProductStore::kLoginTicket);
  // No store was seeded for this tenant, so the connect has nothing to reach and the first
  // tenant's connection must survive.
  input["_tenant"] = "none";
  const CommandRun unknown = Run("OrrinSessionConnect", 1, input);
  EXPECT_EQ(unknown.hr, E_FAIL) << unknown.output.ToJSON();
  EXPECT_EQ(ConnectedFolder("PLM1"), serverStore_.string());
  EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));

  input["_tenant"] = "other";
  QORPLMTestHooks::ClearRecords();
  const CommandRun other = Run("OrrinSessionConnect", 1, input);
  EXPECT_EQ(other.hr, S_OK) << other.output.ToJSON();
  EXPECT_EQ(other.Result().dump(), R"({"status_connect":true})");
  // The URL and ticket equal those of the current connection, yet a new provider call is expected:
  // the shortcut for a repeated connect must take the tenant into account.
  EXPECT_EQ(QORPLMTestHooks::GetConnectionRecord().size(), 1u);
  EXPECT_EQ(ConnectedFolder("PLM1"), otherTenant.string());
  EXPECT_FALSE(IsOpened(ExampleProductStore::kRootId));
  // IsOpened asks for one root; the count of zero also rules out roots left over under another id.
  EXPECT_EQ(RootCount(), 0);

  // Back to the first tenant: a connection again, not the answer of the last.
  input["_tenant"] = "acme";
  EXPECT_EQ(Run("OrrinSessionConnect", 1, input).hr, S_OK);
  EXPECT_EQ(ConnectedFolder("PLM1"), serverStore_.string());
}

// With just the tenant present, both missing keys are named, the URL before the ticket. The
// expected text is compared literally, including the two spaces after "key:".
TEST_F(OrrinSessionConnection, MissingKeysAreReportedOnTheErrorStream) {
  testing::internal::CaptureStderr();
  const CommandRun run = Run("OrrinSessionConnect", 1, {{"_tenant", "TST"}});
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "input JSON does not contain key:  _urlVaultra\ninput JSON does not contain key:  _loginTicket\n");
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_FALSE(run.HasResult());
  EXPECT_EQ(run.Diagnostic().dump(), R"({"status_operation":"failure"})");

  // This text is not valid JSON, so the command has to fail on the input itself and still return
  // without a result.
  const CommandRun notJson = Run("OrrinSessionConnect", 1, "{_urlVaultra");
  EXPECT_EQ(notJson.hr, E_FAIL);
  EXPECT_FALSE(notJson.HasResult());

  // Without any input the work finds no URL and no ticket.
  const CommandRun noInput = Run("OrrinSessionConnect", 1);
  EXPECT_EQ(noInput.hr, E_FAIL);
  EXPECT_FALSE(noInput.HasResult());
  // None of the three attempts above may have reached the provider.
  EXPECT_TRUE(QORPLMTestHooks::GetConnectionRecord().empty());
}

// Disconnecting while idle succeeds and prints nothing, so clients may call it without asking for
// the state first. With a connection it also has to empty the bag of open roots.
TEST_F(OrrinSessionConnection, DisconnectClosesTheModelAndTheProvider) {
  testing::internal::CaptureStdout();
  const CommandRun idle = Run("OrrinSessionDisconnect");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(idle.Result().dump(), R"({"status_disconnect":true})");

  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  OpenRoot();
  // Started after ConnectTst because connecting writes progress lines of its own, which would
  // spoil the exact comparison below.
  testing::internal::CaptureStdout();
  const CommandRun run = Run("OrrinSessionDisconnect");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Session closed \n");
  EXPECT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.Result().dump(), R"({"status_disconnect":true})");
  EXPECT_EQ(Run("OrrinSessionIsConnected").Result().dump(), R"({"status_isConnected":false})");
  // Starts as true so that the check depends on GetConnected writing the value.
  bool connected = true;
  ASSERT_TRUE(Manager());
  Manager()->GetConnected(connected);
  EXPECT_FALSE(connected);
  EXPECT_EQ(RootCount(), 0);
}

}  // namespace
}  // namespace orrinsessiontest
