// The authoring helper on the example model opened with the PLM access: the
// session's occurrence synchronisation, its code passed back unchanged, and
// nothing done without occurrence or occurrence services.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ExampleProductStore.h"
#include "OrrinAuthoringHelper.h"
#include "QORIObjectIdentity.h"
#include "QORPLMAccess.h"
#include "QORPLMEngTestHooks.h"
#include "QORPLMStoreLocation.h"
#include "QORSession.h"

namespace {

// Runs OrrinAuthoringHelper::Synchronize on a real occurrence tree and checks both its return code
// and the synchronisation calls the engine records. The fixture seeds a store in a temporary
// folder, creates a session, connects, opens the root reference for edit and unfolds its root
// occurrence. Recording is switched on only after that, so each test counts just the calls its own
// body causes. The engine's test hooks are shared state, reset before and after every test so that
// an injected code or a disabled service does not reach the next one.
constexpr const char* kSessionName = "OrrinAuthoringHelperTest";

class OrrinAuthoringHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrinauth-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so the string must be writable and folder_
    // can take its value only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::string error;
    ASSERT_EQ(ExampleProductStore::Seed(folder_, error), S_OK) << error;
    QORSession* session = nullptr;
    ASSERT_EQ(QORSession::CreateSession(kSessionName, session), S_OK);
    ASSERT_EQ(QORPLMConnectionServices::ConnectToProvider(
                  QORPLMConnectionServices::kTestProvider, ExampleProductStore::kUser,
                  ExampleProductStore::kPassword, QORPLMStoreLocation::TstRepositoryText(folder_.string()),
                  "ZORPADMIN.ADMIN.DEFAULT"),
              S_OK);
    QORPLMPhysicalId rootId;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kRootId, rootId), S_OK);
    QORIAdpPLMIdentificator_var identifier;
    ASSERT_EQ(QORPLMIdentificationServices::CreateIdentifier(rootId, *identifier.put()), S_OK);
    QORPLMAuthoringCompletionParameters parameters;
    parameters.SetAuthoringMode(true);
    QORPLMProtectedOpener opener(parameters);
    ASSERT_EQ(opener.AddIdentifier(identifier.get()), S_OK);
    QORPLMComponentData data;
    ASSERT_EQ(opener.CompleteAndOpen(data, bag_, QORPLMLoadingRules(QORPLMLoadingRules::kEditLoadMode)),
              S_OK);
    QORBaseUnknown_var root;
    ASSERT_EQ(data.GetComponent(identifier.get(), *root.put()), S_OK);
    const QORIPLMNavReference_var reference(root.get());
    ASSERT_EQ(QORRootOccurrenceMgr::CreateAndUnfold(reference.get(), *rootOccurrence_.put()), S_OK);
    // Comes last in the set-up: calls recorded while opening and unfolding would upset the exact
    // counts of 1, 3 and 0 that the tests expect.
    QORPLMEngTestHooks::Reset();
    QORPLMEngTestHooks::SetRecording(true);
  }

  // Undoes the set-up in reverse: the occurrence goes before the bag is emptied, then the
  // connection, the session and finally the store folder. GoogleTest also runs this after a fatal
  // failure in SetUp, when some members may still be empty. The error_code overload keeps a failed
  // folder removal from throwing.
  void TearDown() override {
    QORPLMEngTestHooks::Reset();
    rootOccurrence_.reset();
    bag_.EmptyAll();
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    QORSession::DeleteSession(kSessionName);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  static std::vector<QORPLMEngCall> Synchronizations() {
    return QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::OccurrenceSynchronization);
  }

  std::filesystem::path folder_;
  QOROmbLifeCycleRootsBag bag_;
  QORIPLMNavOccurrence_var rootOccurrence_;
};

TEST_F(OrrinAuthoringHelperTest, SynchronisesTheOccurrenceWithTheSessionsServices) {
  // An occurrence held deep down whose instance is then removed: it hangs
  // under its father until the structure is synchronised.
  std::vector<QORIPLMNavOccurrence_var> wheels, parts;
  ASSERT_EQ(rootOccurrence_->ListChildOccurrences(wheels), S_OK);
  ASSERT_EQ(wheels.size(), 3u);  // the frame and two wheels
  ASSERT_EQ(wheels[1]->ListChildOccurrences(parts), S_OK);
  ASSERT_EQ(parts.size(), 2u);  // the rim and the spoke
  QORIPLMNavReference_var wheel;
  ASSERT_EQ(wheels[1]->GetReference(*wheel.put()), S_OK);
  QORIPLMNavInstance_var rimInstance;
  ASSERT_EQ(parts[0]->GetInstance(*rimInstance.put()), S_OK);
  // The instance is removed through the wheel's reference, not through the occurrence tree, which
  // leaves parts[0] stale.
  ASSERT_EQ(wheel->RemoveInstance(rimInstance.get()), S_OK);
  QORPathElement_var path;
  // Baseline for the E_FAIL expected later: the path can still be built after the removal, so it
  // is the synchronisation that cuts the rim's occurrence.
  ASSERT_EQ(parts[0]->BuildPathElement(nullptr, *path.put()), S_OK);

  OrrinAuthoringHelper helper;
  EXPECT_EQ(helper.Synchronize(rootOccurrence_.get()), S_OK);
  const auto calls = Synchronizations();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].objectId.str(), ExampleProductStore::kRootId);
  EXPECT_EQ(calls[0].result, S_OK);
  EXPECT_EQ(parts[0]->BuildPathElement(nullptr, *path.put()), E_FAIL);  // cut from the structure
  // The spoke beside it keeps its path, so only the occurrence of the removed instance is cut.
  EXPECT_EQ(parts[1]->BuildPathElement(nullptr, *path.put()), S_OK);
}

TEST_F(OrrinAuthoringHelperTest, PassesTheSynchronisationsCodeBackUnchanged) {
  // S_FALSE is a success code, so a helper that only tested for failure and then answered S_OK
  // would pass the other two rows and fail this one.
  for (const HRESULT code : {S_FALSE, E_FAIL, E_OUTOFMEMORY}) {
    SCOPED_TRACE(code);
    QORPLMEngTestHooks::FailOccurrenceSynchronization(code);
    OrrinAuthoringHelper helper;
    EXPECT_EQ(helper.Synchronize(rootOccurrence_.get()), code);
  }
  // A synchronisation with an injected code is recorded too: three codes, three calls.
  EXPECT_EQ(Synchronizations().size(), 3u);
}

TEST_F(OrrinAuthoringHelperTest, NothingToDoIsNoFailure) {
  OrrinAuthoringHelper helper;
  EXPECT_EQ(helper.Synchronize(nullptr), S_OK);
  QORPLMEngTestHooks::SetOccurrenceServicesAvailable(false);
  EXPECT_EQ(helper.Synchronize(rootOccurrence_.get()), S_OK);
  // Covers both calls above: neither the null occurrence nor the missing services led to a
  // recorded synchronisation.
  EXPECT_TRUE(Synchronizations().empty());
}

}  // namespace
