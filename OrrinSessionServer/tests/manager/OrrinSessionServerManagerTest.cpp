/*
 * Checks how the session server manager is obtained, what it holds and when it lets go. The
 * Manager fixture creates a session, gets its manager through OrrinSessionHelper, and gives back
 * its reference before deleting the session. Shared and Root objects write their names to the
 * fixture's log when destroyed, so a test can read from the log when a last reference went and in
 * which order. The scene and the view model run through the same test code by way of the member
 * pointers in kSlots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrrinISessionModelProvider.h"
#include "OrrinISessionOpenFilter.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OvnViewModelSharableObject.h"
#include "QORDictionary.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QOROmxEventController.h"
#include "QORSession.h"

namespace {

using Log = std::vector<std::string>;

// A scene or view model that notes its destruction.
class Shared : public OvnViewModelSharableObject {
 public:
  Shared(Log* log, std::string name) : log_(log), name_(std::move(name)) {}

 protected:
  // Protected because these objects are reference counted: tests end them with Release, and a
  // plain delete does not compile.
  ~Shared() override { log_->push_back(name_); }

 private:
  // Not owned, and must outlive the object, since the destructor writes to it.
  Log* log_;
  std::string name_;
};

// A model root that notes its destruction.
class Root : public QORBaseUnknown {
 public:
  Root(Log* log, std::string name) : log_(log), name_(std::move(name)) {}

 protected:
  ~Root() override { log_->push_back(name_); }

 private:
  Log* log_;
  std::string name_;
};

// Another extension of the session, as the engineering server declares its
// root-occurrence providers.
constexpr IID IID_TestSessionService = {0x7a11c0de, 0x0010, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

class TestSessionService : public QORBaseUnknown {
 protected:
  void* QueryOwnInterface(const IID& iid) override {
    // The result travels as void* and a test casts it back to QORBaseUnknown*, so QORBaseUnknown
    // has to stay the first base.
    return iid == IID_TestSessionService ? this : QORBaseUnknown::QueryOwnInterface(iid);
  }
};

constexpr const char* kSessionName = "OrrinManagerTestSession";

class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    QORSession* session = nullptr;
    ASSERT_EQ(QORSession::CreateSession(kSessionName, session), S_OK);
    ASSERT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()), S_OK);
    ASSERT_TRUE(manager);
  }
  void TearDown() override {
    // The test's reference goes before the session, so that deleting the session can end the
    // manager.
    manager.reset();
    // A test may already have deleted the session through DeleteSession.
    if (QORSession::GetPtrSession()) QORSession::DeleteSession(kSessionName);
    // The event record is static state of the controller; without this reset, events of one test
    // would show up in the next.
    QOROmxEventController::SetTestRecording(false);
    QOROmxEventController::ClearTestRecord();
  }

  // Releases the test's reference and deletes the session, which destroys the manager.
  void DeleteSession() {
    manager.reset();
    ASSERT_EQ(QORSession::DeleteSession(kSessionName), S_OK);
  }

  OrrinISessionServerManager_var manager;
  // TearDown deletes the session while this member still exists, so objects that only the manager
  // holds can still write their names here.
  Log log;
};

// The scene and the view model follow one rule; each row is one of them.
struct SharedSlot {
  const char* name;
  // Called as (manager.get()->*slot.set)(object). The outer parentheses are required, because a
  // call binds tighter than ->*.
  HRESULT (OrrinISessionServerManager::*set)(OvnViewModelSharableObject*);
  HRESULT (OrrinISessionServerManager::*get)(OvnViewModelSharableObject*&);
  HRESULT (OrrinISessionServerManager::*release)();
};
const SharedSlot kSlots[] = {
    {"scene", &OrrinISessionServerManager::SetScene, &OrrinISessionServerManager::GetScene,
     &OrrinISessionServerManager::ReleaseScene},
    {"view model", &OrrinISessionServerManager::SetViewModel, &OrrinISessionServerManager::GetViewModel,
     &OrrinISessionServerManager::ReleaseViewModel},
};

}  // namespace

TEST(OrrinSessionHelper, WithoutASessionFailsWithANullManager) {
  // The test needs a process without a current session, so a session left behind by another test
  // stops it here.
  ASSERT_EQ(QORSession::GetPtrSession(), nullptr);
  int dummy = 0;
  // A non-null start value proves that the helper itself writes the null. The pointer is compared
  // but not dereferenced.
  auto* out = reinterpret_cast<OrrinISessionServerManager*>(&dummy);
  EXPECT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(out), E_FAIL);
  EXPECT_EQ(out, nullptr);
}

TEST(OrrinSessionServer, RegistersItsInterfacesWhenItLoads) {
  struct Row {
    const IID* iid;
    const char* name;
  };
  const Row rows[] = {{&IID_OrrinISessionServerManager, "OrrinISessionServerManager"},
                      {&IID_OrrinISessionModelProvider, "OrrinISessionModelProvider"},
                      {&IID_OrrinISessionOpenFilter, "OrrinISessionOpenFilter"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QORString name, framework;
    // Fatal on failure, as the two names mean nothing after a failed lookup.
    ASSERT_EQ(QORDictionary::FindInterface(*r.iid, name, framework), S_OK);
    EXPECT_EQ(name.str(), r.name);
    EXPECT_EQ(framework.str(), "OrrinSessionServer");
  }
  // Three identifiers make three pairs, and all are compared.
  EXPECT_NE(IID_OrrinISessionServerManager, IID_OrrinISessionModelProvider);
  EXPECT_NE(IID_OrrinISessionModelProvider, IID_OrrinISessionOpenFilter);
  EXPECT_NE(IID_OrrinISessionServerManager, IID_OrrinISessionOpenFilter);
}

TEST_F(Manager, OneManagerPerSession) {
  OrrinISessionServerManager_var again;
  ASSERT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(*again.put()), S_OK);
  EXPECT_EQ(again.get(), manager.get());
  // It is the session's extension: it answers for the session.
  EXPECT_EQ(manager->GetImpl(), QORSession::GetPtrSession());
  // A handle built from the session pointer, without the helper, must lead to the same object.
  OrrinISessionServerManager_var queried(QORSession::GetPtrSession());
  EXPECT_EQ(queried.get(), manager.get());
}

TEST_F(Manager, StartsEmptyAndDisconnected) {
  // The variables start with the opposite of what is expected, so a getter that returns S_OK
  // without writing is caught.
  bool connected = true;
  QORUnicodeString url("x"), ticket("y");
  EXPECT_EQ(manager->GetConnected(connected), S_OK);
  EXPECT_FALSE(connected);
  EXPECT_EQ(manager->GetServerUrl(url), S_OK);
  EXPECT_TRUE(url.IsEmpty());
  EXPECT_EQ(manager->GetLoginTicket(ticket), S_OK);
  EXPECT_TRUE(ticket.IsEmpty());
  ASSERT_NE(manager->GetRootsBag(), nullptr);
  ASSERT_NE(manager->GetSecondaryRootsBag(), nullptr);
  EXPECT_NE(manager->GetRootsBag(), manager->GetSecondaryRootsBag());
  EXPECT_TRUE(manager->GetRootsBag()->IsEmpty());
  EXPECT_TRUE(manager->GetSecondaryRootsBag()->IsEmpty());
  for (const SharedSlot& slot : kSlots) {
    SCOPED_TRACE(slot.name);
    // The address of connected only serves as some non-null value, to show that a failing get
    // writes null.
    OvnViewModelSharableObject* out = reinterpret_cast<OvnViewModelSharableObject*>(&connected);
    EXPECT_EQ((manager.get()->*slot.get)(out), E_FAIL);
    EXPECT_EQ(out, nullptr);
  }
}

TEST_F(Manager, SecondSetFailsAndTheFirstStays) {
  for (const SharedSlot& slot : kSlots) {
    SCOPED_TRACE(slot.name);
    auto* first = new Shared(&log, "first");
    auto* second = new Shared(&log, "second");
    // The refused null must leave the slot free, which the successful set on the next line shows.
    EXPECT_EQ((manager.get()->*slot.set)(nullptr), E_FAIL);
    EXPECT_EQ((manager.get()->*slot.set)(first), S_OK);
    EXPECT_EQ(first->GetRefCount(), 2u);  // the manager's own reference
    EXPECT_EQ((manager.get()->*slot.set)(second), E_FAIL);
    EXPECT_EQ(second->GetRefCount(), 1u);  // nothing kept

    OvnViewModelSharableObject* got = nullptr;
    EXPECT_EQ((manager.get()->*slot.get)(got), S_OK);
    EXPECT_EQ(got, first);
    EXPECT_EQ(first->GetRefCount(), 3u);  // one more for the caller
    // Gives back the reference that the getter added, taking the count from 3 to 2.
    got->Release();

    // Drops the manager's reference, 2 to 1. The Release on first then destroys it, and second
    // goes from 1 to 0 after it, which gives the log order below.
    EXPECT_EQ((manager.get()->*slot.release)(), S_OK);
    first->Release();
    second->Release();
    EXPECT_EQ(log, (Log{"first", "second"}));
    // Both slots share one log that is compared as a whole, so it has to be empty for the next
    // row.
    log.clear();
  }
}

TEST_F(Manager, GetAfterReleaseFailsWithNull) {
  for (const SharedSlot& slot : kSlots) {
    SCOPED_TRACE(slot.name);
    auto* object = new Shared(&log, "object");
    ASSERT_EQ((manager.get()->*slot.set)(object), S_OK);
    object->Release();  // the manager holds the only reference
    // The count goes from 1 to 0, so the object is destroyed inside this call and not later with
    // the session.
    EXPECT_EQ((manager.get()->*slot.release)(), S_OK);
    EXPECT_EQ(log, Log{"object"});
    // Only a stale non-null value: the object is already gone, so got must not be dereferenced
    // before the getter overwrites it.
    OvnViewModelSharableObject* got = object;
    EXPECT_EQ((manager.get()->*slot.get)(got), E_FAIL);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ((manager.get()->*slot.release)(), S_OK);  // also when none is kept

    // Released, a new one can be kept.
    auto* next = new Shared(&log, "next");
    EXPECT_EQ((manager.get()->*slot.set)(next), S_OK);
    next->Release();
    // Destroys next, whose only reference was the manager's. The name it logs is cleared so the
    // next row starts empty.
    EXPECT_EQ((manager.get()->*slot.release)(), S_OK);
    log.clear();
  }
}

TEST_F(Manager, ConnectionStateIsKeptAndReset) {
  EXPECT_EQ(manager->SetConnected(true), S_OK);
  EXPECT_EQ(manager->SetServerUrl(QORUnicodeString("https://plm.example/space")), S_OK);
  EXPECT_EQ(manager->SetLoginTicket(QORUnicodeString("ticket")), S_OK);
  bool connected = false;
  QORUnicodeString url, ticket;
  manager->GetConnected(connected);
  manager->GetServerUrl(url);
  manager->GetLoginTicket(ticket);
  EXPECT_TRUE(connected);
  EXPECT_EQ(url.str(), "https://plm.example/space");
  EXPECT_EQ(ticket.str(), "ticket");

  manager->ResetConnectionState();
  // The variables still hold the values set above, so the empty ones checked below must come from
  // the getters.
  manager->GetConnected(connected);
  manager->GetServerUrl(url);
  manager->GetLoginTicket(ticket);
  EXPECT_FALSE(connected);
  EXPECT_TRUE(url.IsEmpty());
  EXPECT_TRUE(ticket.IsEmpty());
}

TEST_F(Manager, ResetConnectionStateLeavesTheRest) {
  auto* scene = new Shared(&log, "scene");
  auto* viewModel = new Shared(&log, "view model");
  ASSERT_EQ(manager->SetScene(scene), S_OK);
  ASSERT_EQ(manager->SetViewModel(viewModel), S_OK);
  QORBaseUnknown_var root, secondary;
  root.attach(new Root(&log, "root"));
  secondary.attach(new Root(&log, "secondary"));
  ASSERT_EQ(manager->GetRootsBag()->Insert(root.get()), S_OK);
  ASSERT_EQ(manager->GetSecondaryRootsBag()->Insert(secondary.get()), S_OK);
  // Gives the reset something to change; the checks below then show that it touched nothing else.
  manager->SetConnected(true);

  manager->ResetConnectionState();

  OvnViewModelSharableObject* got = nullptr;
  ASSERT_EQ(manager->GetScene(got), S_OK);
  EXPECT_EQ(got, scene);
  // Each successful get added a reference, which must go back before got is reused.
  got->Release();
  ASSERT_EQ(manager->GetViewModel(got), S_OK);
  EXPECT_EQ(got, viewModel);
  got->Release();
  EXPECT_TRUE(manager->GetRootsBag()->Contains(root.get()));
  EXPECT_TRUE(manager->GetSecondaryRootsBag()->Contains(secondary.get()));
  EXPECT_EQ(manager->GetRootsBag()->Size(), 1);
  EXPECT_EQ(manager->GetSecondaryRootsBag()->Size(), 1);
  // An empty log means that no scene, view model or root was destroyed by the reset.
  EXPECT_TRUE(log.empty());
  // Ends the test's own reference. The manager still holds the object, which is destroyed when
  // TearDown deletes the session.
  scene->Release();
  viewModel->Release();
}

TEST_F(Manager, LifecycleEventSourceHasItsTwoEventsEnabled) {
  QOROmxEventSource* source = manager->GetLifecycleEventSource();
  ASSERT_NE(source, nullptr);
  // The controller must find the very same source under its key, not an equal one.
  EXPECT_EQ(QOROmxEventController::FindEventSource("orrin_lifecycle"), source);
  EXPECT_EQ(source->GetKey().str(), "orrin_lifecycle");
  EXPECT_TRUE(source->IsEventActive(1));
  EXPECT_TRUE(source->IsEventActive(2));
  EXPECT_FALSE(source->IsEventDeclared(3));

  // Recording starts just before the two emits, so the record holds exactly those.
  QOROmxEventController::SetTestRecording(true);
  QORBaseUnknown_var representation;
  // Any QORBaseUnknown will do as the event's object. The handle keeps it alive until the record
  // is compared with its address.
  representation.attach(new Root(&log, "representation"));
  EXPECT_EQ(source->Emit(1, QOREventArgument::Object(representation.get())), S_OK);
  EXPECT_EQ(source->Emit(2, QOREventArgument::Integer(1)), S_OK);
  const auto record = QOROmxEventController::GetTestRecord();
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0].key.str(), "orrin_lifecycle");
  EXPECT_EQ(record[0].eventName.str(), "representation_created");
  // Event 1 is recorded with its name and the object passed, event 2 with its name and the integer
  // passed.
  EXPECT_EQ(record[0].number, 1);
  EXPECT_EQ(record[0].object, representation.get());
  EXPECT_EQ(record[1].eventName.str(), "representation_switched");
  EXPECT_EQ(record[1].number, 2);
  EXPECT_EQ(record[1].integer, 1);
}

TEST_F(Manager, IsDestroyedWithTheSession) {
  auto* scene = new Shared(&log, "scene");
  auto* viewModel = new Shared(&log, "view model");
  ASSERT_EQ(manager->SetScene(scene), S_OK);
  ASSERT_EQ(manager->SetViewModel(viewModel), S_OK);
  // From here the manager has the only references to the scene and the view model.
  scene->Release();
  viewModel->Release();
  {
    // The inner scope ends both handles, which leaves the roots to the two bags before the log is
    // checked.
    QORBaseUnknown_var root, secondary;
    // attach takes over the reference that new gave. One reference too many would keep the root
    // alive past the session and out of the log.
    root.attach(new Root(&log, "main root"));
    secondary.attach(new Root(&log, "secondary root"));
    ASSERT_EQ(manager->GetRootsBag()->Insert(root.get()), S_OK);
    ASSERT_EQ(manager->GetSecondaryRootsBag()->Insert(secondary.get()), S_OK);
  }
  EXPECT_TRUE(log.empty());  // the manager holds them all

  DeleteSession();
  // The order is part of the check: scene, view model, then the secondary root before the main
  // root, although the main root was inserted first.
  EXPECT_EQ(log, (Log{"scene", "view model", "secondary root", "main root"}));
  EXPECT_EQ(QOROmxEventController::FindEventSource("orrin_lifecycle"), nullptr);
  OrrinISessionServerManager_var none;
  // With the session gone the helper fails as in the test without a session, and the handle stays
  // empty.
  EXPECT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(*none.put()), E_FAIL);
  EXPECT_FALSE(none);
}

TEST_F(Manager, ANewSessionGetsANewManager) {
  // A flag and a scene are set so that state carried over to the next manager would be seen.
  manager->SetConnected(true);
  auto* scene = new Shared(&log, "scene");
  ASSERT_EQ(manager->SetScene(scene), S_OK);
  scene->Release();
  DeleteSession();
  EXPECT_EQ(log, Log{"scene"});

  QORSession* session = nullptr;
  // The same name can be used again once the first session is deleted, and TearDown relies on that
  // name.
  ASSERT_EQ(QORSession::CreateSession(kSessionName, session), S_OK);
  ASSERT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()), S_OK);
  bool connected = true;
  manager->GetConnected(connected);
  EXPECT_FALSE(connected);
  OvnViewModelSharableObject* got = nullptr;
  EXPECT_EQ(manager->GetScene(got), E_FAIL);
  // The first manager's source had the same key, so the lookup must now give the one of the new
  // manager.
  EXPECT_EQ(QOROmxEventController::FindEventSource("orrin_lifecycle"), manager->GetLifecycleEventSource());
}

TEST_F(Manager, AnswersForTheSessionsOtherExtensions) {
  // Registered when session and manager already exist, so both must find an extension added late.
  ASSERT_EQ(QORRegisterExtension<TestSessionService>("TestSessionService", QORExtensionKind::Code,
                                                     "QORSession", IID_TestSessionService, "TestManagerFw"),
            S_OK);
  void* fromManager = nullptr;
  void* fromSession = nullptr;
  ASSERT_EQ(manager->QueryInterface(IID_TestSessionService, &fromManager), S_OK);
  ASSERT_EQ(QORSession::GetPtrSession()->QueryInterface(IID_TestSessionService, &fromSession), S_OK);
  // The manager must pass on the session's own extension object, not create a second one.
  EXPECT_EQ(fromManager, fromSession);
  // Each QueryInterface gave its caller a reference, so the shared object is released twice.
  static_cast<QORBaseUnknown*>(fromManager)->Release();
  static_cast<QORBaseUnknown*>(fromSession)->Release();
  // The dictionary outlives the test, so the registration is taken out again.
  QORDictionary::RemoveFramework("TestManagerFw");
}
