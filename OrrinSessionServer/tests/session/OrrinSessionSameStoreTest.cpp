// A connect to the store the session is already on, written another way,
// answers as a connect to its exact URL does and keeps the open model and its
// unsaved change; the change is saved afterwards.
#include <stdlib.h>
#include <unistd.h>

#include "OrrinSessionTestSupport.h"
#include "QORPLMConnectionServices.h"
#include "QORPLMStoreLocation.h"

namespace orrinsessiontest {
namespace {

// Works with two kinds of store: the folder of the test provider from the base class, and a server
// store that SeedServer sets up under serverRoot_. The usual course is to connect, call
// OpenAndChange, connect again in another spelling, and then check that the model and its unsaved
// change are still there. ExpectChangeSaved comes last because saving ends the unsaved state the
// other checks look for.
class OrrinSessionSameStore : public SessionCommandTest {
 protected:
  void SetUp() override {
    // Cleared before the base sets up, so that values from the calling environment or an earlier
    // test cannot steer a connect.
    for (const char* name : {"VEXTTarvikUser", "VEXTTarvikPasswd", "NORB_VEXT_TSTPROVIDER",
                             "NORB_VEXT_TSTProvider", QORPLMStoreLocation::kServerStoreRootVariable})
      unsetenv(name);
    SessionCommandTest::SetUp();
  }

  void TearDown() override {
    // A test can end with either provider connected, also by stopping at an ASSERT, so both are
    // disconnected here whichever was used.
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kServerProvider);
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    unsetenv(QORPLMStoreLocation::kServerStoreRootVariable);
    unsetenv("NORB_VEXT_TSTProvider");
    SessionCommandTest::TearDown();
  }

  // Seeds the store of the server at https://plm.example.com (port 443), path "plm".
  void SeedServer() {
    // Has to be set before the folder is asked for, because the store is placed under this root.
    // An ASSERT here leaves only this helper, not the test that called it; the test then goes on
    // and fails at its connect.
    ASSERT_EQ(setenv(QORPLMStoreLocation::kServerStoreRootVariable, serverRoot_.str().c_str(), 1), 0);
    std::filesystem::path folder;
    ASSERT_EQ(
        QORPLMStoreLocation::ServerStoreFolder({"https", "plm.example.com", "443", "plm", "ACME"}, folder),
        S_OK);
    std::string error;
    ASSERT_EQ(ExampleProductStore::Seed(folder, error), S_OK) << error;
    serverStore_ = folder;
  }

  // The tenant is sent in lower case while the store is seeded under "ACME", so a connect that
  // finds the store also shows that the case of the tenant does not matter.
  static ordered_json ServerInput(const std::string& url,
                                  const char* ticket = ExampleProductStore::kLoginTicket) {
    return {{"_urlVaultra", url}, {"_loginTicket", ticket}, {"_tenant", "acme"}};
  }

  // Opens the example root and renames it: an unsaved change of the open model.
  void OpenAndChange() {
    LoadExtension();
    OpenRoot();
    // ExpectChangeSaved looks for this very name in the store, so the two texts must be changed
    // together.
    qortest::RenameLoaded(ExampleProductStore::kRootId, "Bicycle Mk II");
  }

  // Being open is not enough: a connect that closed the model and opened it afresh would pass the
  // first check, but the unsaved rename would be lost and the second would fail.
  void ExpectModelAndChangeKept() {
    EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
    EXPECT_EQ(Run("OrrinSessionIsModified").Result().dump(), R"({"status_isModified":true})");
  }

  // Reads the row through a reader of its own, not through the session. A save that answered true
  // but went to some other store would be caught here.
  void ExpectChangeSaved(const std::filesystem::path& store) {
    EXPECT_EQ(Run("OrrinSessionSave").Result().dump(), R"({"status_save":true})");
    StoreReader reader(store);
    EXPECT_EQ(
        reader.Row("SELECT display_name FROM component WHERE physical_id = ?", ExampleProductStore::kRootId),
        std::vector<std::string>{"Bicycle Mk II"});
  }

  // The display name of a component loaded in the session; empty when none is.
  static std::string LoadedName(const char* physicalId) {
    QORIPLMSpace_var space;
    QORPLMPhysicalId id;
    QORIPLMComponent_var component;
    // Each step needs the result of the one before, and the chain stops at the first failure. The
    // empty text it then returns cannot equal the name a test expects, so a missing component
    // shows as a failed comparison and not as a crash.
    if (FAILED(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put())) ||
        FAILED(QORPLMPhysicalId::Parse(physicalId, id)) ||
        FAILED(space->GetLoadedComponent(id, IID_QORIPLMComponent, component.put_void())))
      return std::string();
    return component->GetDisplayName().str();
  }

  // Gives the URL the session keeps for its connection, or an empty text when there is no manager.
  // The tests use it to see that a later spelling does not replace the first one.
  static std::string ServerUrl() {
    OrrinISessionServerManager_var manager;
    QORUnicodeString url;
    if (SUCCEEDED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put())))
      manager->GetServerUrl(url);
    return url.str();
  }

  TempFolder serverRoot_;
  // Empty until SeedServer has succeeded.
  std::filesystem::path serverStore_;
};

TEST_F(OrrinSessionSameStore, TheServerStoreInAnotherSpellingKeepsTheModel) {
  const std::string url = "https://plm.example.com/plm";
  SeedServer();
  ASSERT_EQ(Run("OrrinSessionConnect", 1, ServerInput(url)).hr, S_OK);
  OpenAndChange();
  // Covers a trailing slash, the case of the scheme, the case of the host, the default port
  // written out, all of these at once, and a doubled slash. They run against one open connection,
  // so a spelling that closed the model would fail the later rounds too.
  const char* const spellings[] = {
      "https://plm.example.com/plm/",    "HTTPS://plm.example.com/plm",      "https://PLM.Example.COM/plm",
      "https://plm.example.com:443/plm", "HTTPS://PLM.EXAMPLE.COM:443/plm/", "https://plm.example.com/plm//",
  };
  for (const char* spelling : spellings) {
    SCOPED_TRACE(spelling);
    // Emptied in each round, so that the empty record checked below speaks for this connect alone:
    // it was answered without connecting anew.
    QORPLMTestHooks::ClearRecords();
    const CommandRun run = Run("OrrinSessionConnect", 1, ServerInput(spelling));
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result().dump(), R"({"status_connect":true})");
    EXPECT_TRUE(QORPLMTestHooks::GetConnectionRecord().empty());
    EXPECT_EQ(ServerUrl(), url);
    ExpectModelAndChangeKept();
  }
  // Done once, after the loop. A save inside it would clear the change that each round expects to
  // find unsaved.
  ExpectChangeSaved(serverStore_);
}

// Another ticket for the same store in another spelling is checked against
// that store, and the model stays open through it.
TEST_F(OrrinSessionSameStore, AnotherTicketForTheServerStoreInAnotherSpellingIsCheckedThere) {
  SeedServer();
  {
    // The block closes this direct access to the store before the session connects to it.
    std::unique_ptr<QORPLMStore> store;
    ASSERT_EQ(QORPLMStore::Open(serverStore_, store), S_OK);
    ASSERT_EQ(store->AddLoginTicket(ExampleProductStore::kUser, "renewed-ticket"), S_OK);
  }
  ASSERT_EQ(Run("OrrinSessionConnect", 1, ServerInput("https://plm.example.com/plm")).hr, S_OK);
  OpenAndChange();
  QORPLMTestHooks::ClearRecords();
  // The refused ticket must cost the user nothing: the model and its unsaved change are checked
  // right after it, before the valid ticket is tried.
  const CommandRun forged =
      Run("OrrinSessionConnect", 1, ServerInput("https://PLM.example.com/plm/", "forged"));
  EXPECT_EQ(forged.hr, E_FAIL) << forged.output.ToJSON();
  ExpectModelAndChangeKept();
  const CommandRun renewed =
      Run("OrrinSessionConnect", 1, ServerInput("https://PLM.example.com/plm/", "renewed-ticket"));
  EXPECT_EQ(renewed.hr, S_OK) << renewed.output.ToJSON();
  // Both attempts, the refused and the accepted one, come after the records were cleared, so two
  // entries show that neither ticket was answered from the connection already open.
  EXPECT_EQ(QORPLMTestHooks::GetConnectionRecord().size(), 2u);
  EXPECT_EQ(ServerUrl(), "https://plm.example.com/plm");
  ExpectModelAndChangeKept();
  ExpectChangeSaved(serverStore_);
}

TEST_F(OrrinSessionSameStore, TheTestProviderFolderInAnotherSpellingKeepsTheModel) {
  ConnectTst();
  OpenAndChange();
  // The link lives in a folder of its own, so the store's folder stays as it was.
  TempFolder links;
  const std::filesystem::path link = links.path() / "store-link";
  std::error_code ec;
  std::filesystem::create_directory_symlink(store_.path(), link, ec);
  ASSERT_FALSE(ec) << ec.message();
  // For a store at /tmp/s these are /tmp/s/, /tmp/s//, /tmp/s/., /tmp/s/../s, and the link without
  // and with a slash. Comparing texts could not match the link; it has to be followed to the
  // folder it points to.
  const std::string spellings[] = {
      store_.str() + "/",  store_.str() + "//",
      store_.str() + "/.", store_.str() + "/../" + store_.path().filename().string(),
      link.string(),       link.string() + "/",
  };
  // The URL the session keeps for this provider: for a folder /tmp/s it reads
  // /tmp/s/database.xml#/tmp/s. It has to stay in the spelling of the first connect.
  const std::string repository = store_.str() + "/database.xml#" + store_.str();
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    QORPLMTestHooks::ClearRecords();
    const CommandRun run = Run("OrrinSessionConnect", 1, TstInput(spelling));
    // As the exact folder: refused without connecting again.
    EXPECT_EQ(run.hr, E_FAIL) << run.output.ToJSON();
    EXPECT_TRUE(QORPLMTestHooks::GetConnectionRecord().empty());
    EXPECT_EQ(ServerUrl(), repository);
    // The refusal concerns the repeated connect only; the connection that was there goes on.
    EXPECT_EQ(Run("OrrinSessionIsConnected").Result().dump(), R"({"status_isConnected":true})");
    ExpectModelAndChangeKept();
  }
  ExpectChangeSaved(store_.path());
}

// A save made through one spelling of the server's URL is read through
// another after a disconnect: the server keeps one store for every spelling
// the session takes as one (its file read back through a connection of our
// own, no other store beside it).
TEST_F(OrrinSessionSameStore, WhatOneSpellingSavedIsReadThroughAnotherAfterADisconnect) {
  // The pairs run both ways for the written port, the trailing slash and the case of the scheme,
  // because the spelling used first decides where the store is seeded. The address in seeded
  // follows that spelling, as in the fourth case, where the path keeps its slash as "plm/".
  const struct {
    const char* saved;
    const char* read;
    QORPLMServerAddress seeded;  // the store's place, as the server finds it for the first spelling
  } cases[] = {
      {"http://plm.example.com:80/plm",
       "http://plm.example.com/plm",
       {"http", "plm.example.com", "80", "plm", "ACME"}},
      {"http://plm.example.com/plm",
       "http://plm.example.com:80/plm",
       {"http", "plm.example.com", "", "plm", "ACME"}},
      {"https://plm.example.com/plm",
       "https://plm.example.com/plm/",
       {"https", "plm.example.com", "443", "plm", "ACME"}},
      {"https://plm.example.com/plm/",
       "https://plm.example.com/plm",
       {"https", "plm.example.com", "443", "plm/", "ACME"}},
      {"HTTPS://plm.example.com/plm",
       "https://plm.example.com/plm",
       {"HTTPS", "plm.example.com", "", "plm", "ACME"}},
      {"https://plm.example.com/plm",
       "HTTPS://plm.example.com/plm",
       {"https", "plm.example.com", "443", "plm", "ACME"}},
  };
  LoadExtension();
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.saved) + " then " + c.read);
    // A new root for each round, so that the listing at the end holds the stores of this round and
    // no others.
    TempFolder root;
    ASSERT_EQ(setenv(QORPLMStoreLocation::kServerStoreRootVariable, root.str().c_str(), 1), 0);
    std::filesystem::path store;
    ASSERT_EQ(QORPLMStoreLocation::ServerStoreFolder(c.seeded, store), S_OK);
    std::string error;
    ASSERT_EQ(ExampleProductStore::Seed(store, error), S_OK) << error;

    // The name differs from round to round, "Bicycle 1", "Bicycle 2" and so on, so a value left
    // over from an earlier round cannot pass for the one saved now.
    const std::string name = "Bicycle " + std::to_string(++round);
    ASSERT_EQ(Run("OrrinSessionConnect", 1, ServerInput(c.saved)).hr, S_OK);
    OpenRoot();
    qortest::RenameLoaded(ExampleProductStore::kRootId, name.c_str());
    EXPECT_EQ(Run("OrrinSessionSave").Result().dump(), R"({"status_save":true})");
    // After this the name can no longer come from the open model; the second connect has to read
    // it from the store.
    EXPECT_EQ(Run("OrrinSessionDisconnect").Result().dump(), R"({"status_disconnect":true})");

    const CommandRun connected = Run("OrrinSessionConnect", 1, ServerInput(c.read));
    ASSERT_EQ(connected.hr, S_OK) << connected.output.ToJSON();
    OpenRoot();
    EXPECT_EQ(LoadedName(ExampleProductStore::kRootId), name);
    EXPECT_EQ(Run("OrrinSessionDisconnect").Result().dump(), R"({"status_disconnect":true})");

    EXPECT_EQ(StoreReader(store).Row("SELECT display_name FROM component WHERE physical_id = ?",
                                     ExampleProductStore::kRootId),
              std::vector<std::string>{name});
    std::vector<std::filesystem::path> stores;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) stores.push_back(entry.path());
    // Exactly one folder may be there. A second spelling that led to a place of its own would show
    // up as another entry.
    EXPECT_EQ(stores, std::vector<std::filesystem::path>{store});
  }
}

// Another store still closes the model, as it did.
TEST_F(OrrinSessionSameStore, AnotherStoreStillClosesTheModel) {
  SeedServer();
  ASSERT_EQ(Run("OrrinSessionConnect", 1, ServerInput("https://plm.example.com/plm")).hr, S_OK);
  OpenAndChange();
  // The URL stays the same to the letter and only the tenant will differ, which shows that the
  // tenant is part of what makes two stores the same.
  ordered_json otherTenant = ServerInput("https://plm.example.com/plm");
  std::filesystem::path other;
  ASSERT_EQ(
      QORPLMStoreLocation::ServerStoreFolder({"https", "plm.example.com", "443", "plm", "OTHER"}, other),
      S_OK);
  std::string error;
  // The other store has to exist, so that the connect succeeds and the model closes because of the
  // change of store and not because of a failure.
  ASSERT_EQ(ExampleProductStore::Seed(other, error), S_OK) << error;
  otherTenant["_tenant"] = "other";
  const CommandRun run = Run("OrrinSessionConnect", 1, otherTenant);
  EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
  // The model is closed although its rename was never saved. The count of zero roots adds that the
  // new connection does not open one by itself.
  EXPECT_FALSE(IsOpened(ExampleProductStore::kRootId));
  EXPECT_EQ(RootCount(), 0);
}

}  // namespace
}  // namespace orrinsessiontest
