// Flexibility of sub-assemblies through OrrinEngGetFlexible and
// OrrinEngSetFlexible on the example model; every change is saved and read
// back from the store file through a connection of its own.
#include "OrrinEngFlexibilityServices.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinEngStructureTestSupport.h"
#include "QORAdpLockServices.h"
#include "QORIPLMNavReference.h"
#include "QORPLMStoreTestHooks.h"
#include "QORPLMStructureTestHooks.h"

namespace orrinengtest {
namespace {

class OrrinEngFlexibility : public StructureTest {
 protected:
  void TearDown() override {
    QORPLMEngTestHooks::Reset();
    QORPLMStructureTestHooks::Reset();
    StructureTest::TearDown();
  }

  // The lock kind the session's lock services answer for the instance of
  // that name (QORAdpLockInformation::Kind), -1 when they answer none.
  int SessionLock(const char* instanceName) {
    QORIPLMComponent_var instance;
    if (FAILED(OrrinEngOpenSaveServices::SearchComponentInSession(
            QORUnicodeString(Id(instanceName)), IID_QORIPLMComponent, instance.put_void())) ||
        !instance)
      return -1;
    QORIAdpPLMIdentificator* identifier = nullptr;
    if (FAILED(instance->GetAdpID(identifier))) return -1;
    std::vector<QORAdpLockInformation*> locks;
    const HRESULT hr = QORAdpLockServices::IsLocked({identifier}, locks);
    identifier->Release();
    if (FAILED(hr) || locks.size() != 1) return -1;
    const int kind = locks[0]->GetLockKind();
    locks[0]->Release();
    return kind;
  }

  CommandRun GetFlexible(const IdPath& inContext) {
    Ovn::Parameters in;
    WriteSelection(in, "inContext", inContext);
    return RunEng("OrrinEngGetFlexible", in);
  }

  // OrrinEngSetFlexible; an empty context is left out.
  CommandRun SetFlexible(const std::vector<IdPath>& selections, const IdPath& inContext, bool flexible) {
    Ovn::Parameters in;
    WriteSelections(in, "selections", selections);
    if (!inContext.empty()) WriteSelection(in, "inContext", inContext);
    in.WriteBool("flexible", flexible);
    return RunEng("OrrinEngSetFlexible", in);
  }

  static std::vector<int32_t> Values(const CommandRun& run) {
    std::vector<int32_t> values;
    if (FAILED(run.output.ReadInt32Array("repositionableValues", values))) return {};
    return values;
  }

  // The stored rigidity of the instance of that name, after a save.
  std::string StoredRigidity(const char* instanceName) const {
    return StoredColumn("rigidity", Id(instanceName));
  }

  const IdPath root_{ExampleProductStore::kRootId};
};

TEST_F(OrrinEngFlexibility, ARigidSubAssemblyListsItsChildrenByPathsFromTheRoot) {
  OpenExample();
  AddToScene();
  const CommandRun run = GetFlexible(PathTo({"Frame.1"}));
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Status(), "success");
  EXPECT_EQ(run.Result(), (ordered_json{{"status_get_flexible", false}}));
  EXPECT_EQ(Values(run), (std::vector<int32_t>{1, 1}));
  // Three levels deep: root occurrence first.
  EXPECT_EQ(IdPathsOf(run, "repositionables"),
            (std::vector<IdPath>{PathTo({"Frame.1", "Top tube"}), PathTo({"Frame.1", "Down tube"})}));
}

TEST_F(OrrinEngFlexibility, EachRepositionableGivesItsFirstSelectionOrNone) {
  OpenExample();
  AddToScene();
  // Three selection objects per path: the first is the path's, the others are let go.
  OvnTestHooks::SetSelectionConversionCount(3);
  CommandRun run = GetFlexible(PathTo({"Frame.1"}));
  EXPECT_EQ(IdPathsOf(run, "repositionables"),
            (std::vector<IdPath>{PathTo({"Frame.1", "Top tube"}), PathTo({"Frame.1", "Down tube"})}));

  // No selection for any path: the values still go out, the array is empty.
  OvnTestHooks::SetSelectionConversionCount(1);
  OvnTestHooks::SetSelectionConversionResult(E_FAIL);
  run = GetFlexible(PathTo({"Frame.1"}));
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(Values(run), (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(run.output.Exists("repositionables"));
  EXPECT_TRUE(IdPathsOf(run, "repositionables").empty());
}

// Short of memory for the selections of the answer, the command fails and
// writes nothing: no values without the occurrences they belong to.
TEST_F(OrrinEngFlexibility, AnAnswerShortOfMemoryIsAFailureThatWritesNothing) {
  OpenExample();
  AddToScene();
  OvnTestHooks::SetSelectionConversionResult(E_OUTOFMEMORY);
  CommandRun run = GetFlexible(PathTo({"Frame.1"}));
  EXPECT_EQ(run.hr, E_OUTOFMEMORY) << run.output.ToJSON();
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.HasResult());
  EXPECT_FALSE(run.output.Exists("repositionableValues"));
  EXPECT_FALSE(run.output.Exists("repositionables"));

  OvnTestHooks::SetSelectionConversionResult(S_OK);
  run = GetFlexible(PathTo({"Frame.1"}));
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(Values(run), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(IdPathsOf(run, "repositionables").size(), 2u);
}

TEST_F(OrrinEngFlexibility, FlexibleSubAssembliesBringTheirChildrenAndFixedOnesCountZero) {
  ChangeRow(StorePath(), Id("Frame.1"), [](QORPLMComponentRow& row) { row.rigidity = 0; });
  ChangeRow(StorePath(), Id("Down tube"), [](QORPLMComponentRow& row) { row.repositionability = 1; });
  OpenExample();

  // Without a view model the values still go out, the selections do not.
  CommandRun run = GetFlexible(root_);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_get_flexible", false}}));
  EXPECT_EQ(Values(run), (std::vector<int32_t>{1, 1, 0, 1, 1}));
  EXPECT_FALSE(run.output.Exists("repositionables"));

  AddToScene();
  run = GetFlexible(root_);
  EXPECT_EQ(Values(run), (std::vector<int32_t>{1, 1, 0, 1, 1}));
  EXPECT_EQ(IdPathsOf(run, "repositionables"),
            (std::vector<IdPath>{PathTo({"Frame.1"}), PathTo({"Frame.1", "Top tube"}),
                                 PathTo({"Frame.1", "Down tube"}), PathTo({"Front wheel"}),
                                 PathTo({"Rear wheel"})}));

  run = GetFlexible(PathTo({"Frame.1"}));
  EXPECT_EQ(run.Result(), (ordered_json{{"status_get_flexible", true}}));
  EXPECT_EQ(Values(run), (std::vector<int32_t>{1, 0}));

  // A part has no children: nothing to list, no array keys.
  run = GetFlexible(PathTo({"Frame.1", "Top tube"}));
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_get_flexible", false}}));
  EXPECT_FALSE(run.output.Exists("repositionableValues"));
  EXPECT_FALSE(run.output.Exists("repositionables"));
}

TEST_F(OrrinEngFlexibility, TheQueryNeedsAContextThatDesignatesAPath) {
  OpenExample();
  struct Case {
    const char* name;
    std::function<void(Ovn::Parameters&)> write;
    bool published;  // the read reports why
  };
  const Case cases[] = {
      {"absent", [](Ovn::Parameters&) {}, false},
      {"no tree key",
       [](Ovn::Parameters& in) {
         Ovn::Parameters nested;
         nested.WriteString("idPath", ExampleProductStore::kRootId);
         in.WriteObjectPrivate("inContext", OvnSelectionObject::_Type, nested);
       },
       true},
      {"designates nothing",
       [](Ovn::Parameters& in) { WriteSelection(in, "inContext", {"5E55100000000000000000000000FFFF"}); },
       false},
      {"not an object", [](Ovn::Parameters& in) { in.WriteString("inContext", "root"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ovn::Parameters in;
    c.write(in);
    const CommandRun run = RunEng("OrrinEngGetFlexible", in);
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_FALSE(run.HasResult());
    EXPECT_FALSE(run.output.Exists("repositionableValues"));
    const auto& published = in.GetPublishedErrors();
    if (c.published) {
      ASSERT_EQ(published.size(), 1u);
      EXPECT_EQ(
          published.front().str(),
          "Unserialize Error in Parameters::ReadObject() property <inContext> type <OvnSelectionObject>");
    } else {
      EXPECT_TRUE(published.empty());
    }
  }
}

TEST_F(OrrinEngFlexibility, ThePathWithoutOccurrenceGivesNothingAndSucceeds) {
  OpenExample();
  QORIPLMNavReference_var reference;
  ASSERT_TRUE(RootOccurrence());
  ASSERT_EQ(RootOccurrence()->GetReference(*reference.put()), S_OK);
  QORPathElement_var onlyReference;
  onlyReference.attach(new QORPathElement());
  ASSERT_EQ(onlyReference->AddChildElement(reference.get()), S_OK);
  for (QORPathElement* path : {onlyReference.get(), static_cast<QORPathElement*>(nullptr)}) {
    std::vector<QORPathElement*> found;
    std::vector<int32_t> values;
    bool flexible = true;
    EXPECT_EQ(OrrinEngFlexibilityServices::GetFlexible(path, found, values, flexible), S_OK);
    EXPECT_FALSE(flexible);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(values.empty());
  }
}

TEST_F(OrrinEngFlexibility, AFirstLevelSubAssemblyBecomesFlexibleAndRigidAgain) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  CommandRun run = SetFlexible({PathTo({"Frame.1"})}, root_, true);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_set_flexible", true}}));
  EXPECT_EQ(Synchronised(), (std::vector<std::string>{ExampleProductStore::kRootId}));
  EXPECT_EQ(GetFlexible(PathTo({"Frame.1"})).Result()["status_get_flexible"], true);
  Save();
  EXPECT_EQ(StoredRigidity("Frame.1"), "0");
  // The change was checked and locked for the user first.
  EXPECT_EQ(StoredColumn("lock_holder", Id("Frame.1")), ExampleProductStore::kUser);

  run = SetFlexible({PathTo({"Frame.1"})}, root_, false);
  EXPECT_EQ(run.Result(), (ordered_json{{"status_set_flexible", true}}));
  EXPECT_EQ(GetFlexible(PathTo({"Frame.1"})).Result()["status_get_flexible"], false);
  Save();
  EXPECT_EQ(StoredRigidity("Frame.1"), "1");
}

// The wheel assembly is shown twice. Each showing answers for itself: the
// rear wheel made flexible is flexible through the rear wheel only, and each
// lists its repositionables under itself, whichever was asked first.
TEST_F(OrrinEngFlexibility, EachShowingOfASubAssemblyAnswersForItself) {
  OpenExample();
  AddToScene();
  const CommandRun set = SetFlexible({PathTo({"Rear wheel"})}, root_, true);
  ASSERT_EQ(set.hr, S_OK) << set.output.ToJSON();
  EXPECT_EQ(set.Result(), (ordered_json{{"status_set_flexible", true}}));
  const struct {
    const char* wheel;
    bool flexible;
  } rows[] = {{"Rear wheel", true}, {"Front wheel", false}, {"Rear wheel", true}, {"Front wheel", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.wheel);
    const CommandRun run = GetFlexible(PathTo({row.wheel}));
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result(), (ordered_json{{"status_get_flexible", row.flexible}}));
    EXPECT_EQ(Values(run), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(IdPathsOf(run, "repositionables"),
              (std::vector<IdPath>{PathTo({row.wheel, "Rim.1"}), PathTo({row.wheel, "Spoke.1"})}));
  }

  // A deeper occurrence is changed through itself, on the rim instance's row
  // that both showings share: both showings of the rim answer the same.
  const CommandRun deeper = SetFlexible({PathTo({"Front wheel", "Rim.1"})}, root_, true);
  EXPECT_EQ(deeper.Result(), (ordered_json{{"status_set_flexible", true}}));
  for (const char* wheel : {"Rear wheel", "Front wheel"}) {
    SCOPED_TRACE(wheel);
    EXPECT_EQ(GetFlexible(PathTo({wheel, "Rim.1"})).Result(), (ordered_json{{"status_get_flexible", true}}));
  }
  Save();
  EXPECT_EQ(StoredRigidity("Rear wheel"), "0");
  EXPECT_EQ(StoredRigidity("Front wheel"), "1");
  EXPECT_EQ(StoredRigidity("Rim.1"), "0");
}

TEST_F(OrrinEngFlexibility, ADeeperOccurrenceChangesItselfAndTheRootCannotChange) {
  OpenExample();
  CommandRun run = SetFlexible({PathTo({"Front wheel", "Rim.1"})}, root_, true);
  EXPECT_EQ(run.Result(), (ordered_json{{"status_set_flexible", true}}));

  // The root occurrence has no instance to check: refused.
  run = SetFlexible({root_}, root_, true);
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  Save();
  EXPECT_EQ(StoredRigidity("Rim.1"), "0");
  EXPECT_EQ(StoredColumn("rigidity", ExampleProductStore::kRootId), "1");
  EXPECT_EQ(StoredColumn("revision", ExampleProductStore::kRootId), "1");
}

TEST_F(OrrinEngFlexibility, WhatIsAlreadyInTheWantedStateIsLeftAlone) {
  ChangeRow(StorePath(), Id("Frame.1"), [](QORPLMComponentRow& row) { row.rigidity = 0; });
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const struct {
    const char* instance;
    bool flexible;
  } cases[] = {{"Frame.1", true}, {"Front wheel", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instance);
    const CommandRun run = SetFlexible({PathTo({c.instance})}, root_, c.flexible);
    EXPECT_EQ(run.Result(), (ordered_json{{"status_set_flexible", true}}));
  }
  EXPECT_TRUE(Synchronised().empty());
  Save();
  // Nothing was set: the save wrote neither, and neither was locked.
  EXPECT_EQ(StoredColumn("revision", Id("Frame.1")), "2");
  EXPECT_EQ(StoredColumn("revision", Id("Front wheel")), "1");
  EXPECT_NE(StoredColumn("lock_holder", Id("Frame.1")), ExampleProductStore::kUser);
}

TEST_F(OrrinEngFlexibility, WithoutTheWantedStateNothingChanges) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  Ovn::Parameters in;
  WriteSelections(in, "selections", {PathTo({"Frame.1"})});
  WriteSelection(in, "inContext", root_);
  const CommandRun run = RunEng("OrrinEngSetFlexible", in);
  EXPECT_LT(run.hr, 0);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.HasResult());
  EXPECT_EQ(run.Diagnostic()["bSkipVMUpdate"], false);
  EXPECT_TRUE(Synchronised().empty());
  Save();
  EXPECT_EQ(StoredRigidity("Frame.1"), "1");
}

// A selection that designates nothing in the session is refused with the
// command: nothing is changed, also for the selections that resolve, and
// the answer is no success.
TEST_F(OrrinEngFlexibility, ASelectionThatDoesNotResolveIsRefusedAndNothingChanges) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run =
      SetFlexible({PathTo({"Frame.1"}), {ExampleProductStore::kRootId, "00"}}, root_, true);
  EXPECT_LT(run.hr, 0) << run.output.ToJSON();
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.HasResult());
  EXPECT_TRUE(Synchronised().empty());
  Save();
  EXPECT_EQ(StoredRigidity("Frame.1"), "1");
}

TEST_F(OrrinEngFlexibility, WithoutContextTheSelectionsChangeWithoutSynchronisation) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = SetFlexible({PathTo({"Frame.1"}), PathTo({"Rear wheel"})}, {}, true);
  EXPECT_EQ(run.Result(), (ordered_json{{"status_set_flexible", true}}));
  EXPECT_TRUE(Synchronised().empty());
  Save();
  EXPECT_EQ(StoredRigidity("Frame.1"), "0");
  EXPECT_EQ(StoredRigidity("Rear wheel"), "0");
  EXPECT_EQ(StoredRigidity("Front wheel"), "1");
}

TEST_F(OrrinEngFlexibility, ARefusedTargetIsLeftAndTheLastTargetDecides) {
  // Frame.1 (rigid) cannot be edited by the user; Front wheel (flexible) is
  // locked by someone else.
  ChangeRow(StorePath(), Id("Front wheel"), [](QORPLMComponentRow& row) { row.rigidity = 0; });
  ChangeStore(StorePath(), [&](QORPLMStore& store) {
    QORPLMPhysicalId frame, front;
    ASSERT_EQ(QORPLMPhysicalId::Parse(Id("Frame.1"), frame), S_OK);
    ASSERT_EQ(QORPLMPhysicalId::Parse(Id("Front wheel"), front), S_OK);
    ASSERT_EQ(store.SetEditability(frame, false, ""), S_OK);
    ASSERT_EQ(store.SetEditability(front, true, "someone-else"), S_OK);
  });
  OpenExample();
  const struct {
    const char* name;
    std::vector<IdPath> selections;
    bool flexible;
    HRESULT hr;
  } cases[] = {
      {"not editable", {PathTo({"Frame.1"})}, true, E_FAIL},
      {"locked by another", {PathTo({"Front wheel"})}, false, E_FAIL},
      // The refused one is not the last: the change of Rear wheel decides.
      {"refused then accepted", {PathTo({"Frame.1"}), PathTo({"Rear wheel"})}, true, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = SetFlexible(c.selections, {}, c.flexible);
    EXPECT_EQ(run.hr, c.hr) << run.output.ToJSON();
    EXPECT_EQ(run.HasResult(), SUCCEEDED(c.hr));
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(run.Result(), (ordered_json{{"status_set_flexible", true}}));
    }
  }
  Save();
  EXPECT_EQ(StoredRigidity("Frame.1"), "1");
  EXPECT_EQ(StoredRigidity("Front wheel"), "0");
  EXPECT_EQ(StoredRigidity("Rear wheel"), "0");
  EXPECT_EQ(StoredColumn("lock_holder", Id("Front wheel")), "someone-else");

  // Accepted first, refused last: the refusal is the answer, and the command
  // fails whole: the change made before it is taken back.
  const CommandRun last = SetFlexible({PathTo({"Rear wheel"}), PathTo({"Front wheel"})}, {}, false);
  EXPECT_EQ(last.hr, E_FAIL);
  EXPECT_FALSE(last.HasResult());
  Save();
  EXPECT_EQ(StoredRigidity("Rear wheel"), "0");
  EXPECT_EQ(StoredRigidity("Front wheel"), "0");
}

// A change of flexibility that fails after it locked a selection for the
// user (a later selection is refused, and the last decides) gives the lock
// back with the rigidity: the store and the session's lock services say the
// instance is not locked, and the next save stores the rigidity it had. A
// lock whose note cannot be made is not asked for. When the store refuses to
// release it, the lock stays the user's, and the session says so.
TEST_F(OrrinEngFlexibility, AFailedChangeGivesBackTheLocksItTook) {
  ChangeStore(StorePath(), [&](QORPLMStore& store) {
    QORPLMPhysicalId rear;
    ASSERT_EQ(QORPLMPhysicalId::Parse(Id("Rear wheel"), rear), S_OK);
    ASSERT_EQ(store.SetEditability(rear, true, "someone-else"), S_OK);
  });
  OpenExample();
  QORPLMStoreFaultInjector injector;
  injector.Install();
  const struct {
    const char* name;
    int failingNote;  // 0: none
    bool failUnlock;
    const char* holder;  // stored after the command
    int sessionLock;
  } cases[] = {
      {"refused after the lock", 0, false, "NULL", QORAdpLockInformation::NotLocked},
      {"the lock cannot be noted", 1, false, "NULL", QORAdpLockInformation::NotLocked},
      {"the store refuses to release it", 0, true, ExampleProductStore::kUser,
       QORAdpLockInformation::LockedByUser},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    injector.ClearRules();
    injector.ClearRecord();  // operations counted from here
    if (c.failUnlock) injector.FailOperation(QORPLMStoreOperation::kUnlock, 1, E_FAIL);
    QORPLMStructureTestHooks::FailEditNote(c.failingNote);
    const CommandRun run = SetFlexible({PathTo({"Frame.1"}), PathTo({"Rear wheel"})}, {}, true);
    QORPLMStructureTestHooks::FailEditNote(0);
    EXPECT_EQ(run.hr, E_FAIL) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_EQ(StoredColumn("lock_holder", Id("Frame.1")), c.holder);
    EXPECT_EQ(SessionLock("Frame.1"), c.sessionLock);
    Save();
    EXPECT_EQ(StoredRigidity("Frame.1"), "1");
  }
  injector.Remove();
  // Alone, the change is made and keeps its lock.
  const CommandRun run = SetFlexible({PathTo({"Frame.1"})}, {}, true);
  EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(StoredColumn("lock_holder", Id("Frame.1")), ExampleProductStore::kUser);
  EXPECT_EQ(SessionLock("Frame.1"), QORAdpLockInformation::LockedByUser);
  Save();
  EXPECT_EQ(StoredRigidity("Frame.1"), "0");
}

}  // namespace
}  // namespace orrinengtest
