// Load modes of representations (PLMIRepresentationLoadMode on
// representation references and occurrences, kept in the store's load-mode
// column) and the repositionable value of occurrences.
#include <gtest/gtest.h>

#include "PLMIRepresentationLoadMode.h"
#include "QORIPLMRepositionableValue.h"
#include "QORPLMAccessTestSupport.h"
#include "QORPLMEditRecord.h"
#include "QORPLMStoreTestHooks.h"
#include "QORPLMStructureTestHooks.h"

using namespace qorplmtest;

namespace {

// A failure code no layer makes up by itself, so that it can only come from the seam.
constexpr HRESULT kInjected = static_cast<HRESULT>(0x80040A01);

class QORPLMLoadModeTest : public QORPLMAccessTest {
 protected:
  void SetUp() override {
    QORPLMAccessTest::SetUp();
    ASSERT_EQ(S_OK, ConnectTst());
    ASSERT_EQ(S_OK, Open(s().root, QORPLMLoadingRules::kVisualizationLoadMode, root_));
  }
  void TearDown() override {
    injector_.Remove();
    root_.reset();
    QORPLMAccessTest::TearDown();
  }

  PLMIRepresentationLoadMode_var ShapeMode(const QORPLMComponentRow& shape) {
    const QORIPLMComponent_var loaded = Loaded(shape);
    EXPECT_TRUE(loaded);
    return PLMIRepresentationLoadMode_var(loaded.get());
  }
  int Mode(PLMIRepresentationLoadMode* loadMode) {
    int mode = -1;
    EXPECT_EQ(S_OK, loadMode->GetLoadMode(mode));
    return mode;
  }

  QORBaseUnknown_var root_;
  QORPLMStoreFaultInjector injector_;
};

TEST_F(QORPLMLoadModeTest, StoreKeepsTheLoadModeOfLiveRepresentationsOnly) {
  QORPLMStore& store = seeded_.store();
  const int64_t revision = seeded_.Stored(s().shape1).revision;
  ASSERT_EQ(S_OK, store.SetLoadMode(s().shape1.physicalId, 4));
  EXPECT_EQ(seeded_.Stored(s().shape1).loadMode, 4);
  EXPECT_EQ(seeded_.Stored(s().shape1).revision, revision);  // not a change of the object

  struct Row {
    const char* name;
    QORPLMPhysicalId id;
    int mode;
    HRESULT expected;
  };
  const Row rows[] = {
      {"above the range", s().shape1.physicalId, 6, E_INVALIDARG},
      {"below the range", s().shape1.physicalId, -1, E_INVALIDARG},
      {"a reference", s().part1.physicalId, 2, QOR_PLM_E_NOT_FOUND},
      {"no such object", QORPLMPhysicalId::Generate(), 2, QOR_PLM_E_NOT_FOUND},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(store.SetLoadMode(row.id, row.mode), row.expected);
    EXPECT_EQ(store.GetLastError().operation, QORPLMStoreOperation::kSetLoadMode);
  }
  EXPECT_EQ(seeded_.Stored(s().shape1).loadMode, 4);
  EXPECT_EQ(seeded_.Stored(s().part1).loadMode, 1);
}

TEST_F(QORPLMLoadModeTest, RepresentationReferenceSwitchesInSessionAndStoreWithoutBeingModified) {
  const PLMIRepresentationLoadMode_var shape = ShapeMode(s().shape1);
  ASSERT_TRUE(shape);
  EXPECT_EQ(Mode(shape.get()), 1);  // the visualization loading rule
  ASSERT_EQ(S_OK, shape->SetLoadMode(3));
  EXPECT_EQ(Mode(shape.get()), 3);
  EXPECT_EQ(QORIPLMNavRepReference_var(shape.get())->GetLoadMode(), 3);
  EXPECT_EQ(seeded_.Stored(s().shape1).loadMode, 3);
  EXPECT_EQ(Loaded(s().shape1)->GetState(), QORPLMComponentState::Unchanged);

  EXPECT_EQ(E_INVALIDARG, shape->SetLoadMode(6));
  EXPECT_EQ(Mode(shape.get()), 3);
}

TEST_F(QORPLMLoadModeTest, RepresentationOccurrenceStandsForItsRepresentationReference) {
  QORIPLMNavOccurrence_var root;
  ASSERT_EQ(S_OK,
            QORRootOccurrenceMgr::CreateAndUnfold(QORIPLMNavReference_var(root_.get()).get(), *root.put()));
  std::vector<QORIPLMNavOccurrence_var> subs, parts;
  ASSERT_EQ(S_OK, root->ListChildOccurrences(subs));
  ASSERT_EQ(subs.size(), 2u);
  ASSERT_EQ(S_OK, subs[1]->ListChildOccurrences(parts));  // InstB -> InstB1 -> part1
  ASSERT_EQ(parts.size(), 1u);
  std::vector<QORIPLMNavRepOccurrence_var> reps;
  ASSERT_EQ(S_OK, parts[0]->ListRepOccurrences(reps));
  ASSERT_EQ(reps.size(), 1u);

  const PLMIRepresentationLoadMode_var occurrenceMode(reps[0].get());
  ASSERT_TRUE(occurrenceMode);
  ASSERT_EQ(S_OK, occurrenceMode->SetLoadMode(4));
  EXPECT_EQ(Mode(ShapeMode(s().shape1).get()), 4);  // shared by both occurrences of part1
  EXPECT_EQ(seeded_.Stored(s().shape1).loadMode, 4);
  EXPECT_EQ(Mode(occurrenceMode.get()), 4);
  // Occurrences and references of other kinds have no load mode.
  EXPECT_FALSE(PLMIRepresentationLoadMode_var(parts[0].get()));
  EXPECT_FALSE(PLMIRepresentationLoadMode_var(root_.get()));
}

TEST_F(QORPLMLoadModeTest, ARefusedWriteLeavesTheModeAsItWas) {
  const PLMIRepresentationLoadMode_var shape = ShapeMode(s().shape2);
  ASSERT_TRUE(shape);
  injector_.Install();
  injector_.FailOperation(QORPLMStoreOperation::kSetLoadMode, 1, kInjected);
  EXPECT_EQ(shape->SetLoadMode(0), kInjected);
  EXPECT_EQ(Mode(shape.get()), 1);
  EXPECT_EQ(seeded_.Stored(s().shape2).loadMode, 1);
  ASSERT_EQ(S_OK, shape->SetLoadMode(0));  // the next one goes through
  EXPECT_EQ(seeded_.Stored(s().shape2).loadMode, 0);
}

// A switch an edit record noted is taken out by it: the store and the session
// get the mode back. A write back the store refuses leaves the mode the store
// holds in the session too; a note that cannot be made refuses the switch
// before anything is written.
TEST_F(QORPLMLoadModeTest, AnUndoneSwitchGivesTheStoreAndTheSessionTheModeBack) {
  const PLMIRepresentationLoadMode_var shape = ShapeMode(s().shape2);
  ASSERT_TRUE(shape);
  injector_.Install();
  struct Row {
    const char* name;
    bool failWriteBack;
    int mode;  // in the store and the session after the undo
  };
  for (const Row& row : {Row{"written back", false, 1}, Row{"the write back refused", true, 4}}) {
    SCOPED_TRACE(row.name);
    injector_.ClearRules();
    {
      QORPLMEditRecord record;
      ASSERT_EQ(S_OK, shape->SetLoadMode(4));
      ASSERT_EQ(seeded_.Stored(s().shape2).loadMode, 4);
      injector_.ClearRecord();  // operations counted from here
      if (row.failWriteBack) injector_.FailOperation(QORPLMStoreOperation::kSetLoadMode, 1, kInjected);
      record.Undo();
    }
    EXPECT_EQ(seeded_.Stored(s().shape2).loadMode, row.mode);
    EXPECT_EQ(Mode(shape.get()), row.mode);
  }

  injector_.ClearRules();
  injector_.ClearRecord();
  QORPLMStructureTestHooks::FailEditNote(1);
  {
    QORPLMEditRecord record;
    EXPECT_EQ(shape->SetLoadMode(2), E_OUTOFMEMORY);
    record.Undo();
  }
  QORPLMStructureTestHooks::FailEditNote(0);
  for (const QORPLMStoreFaultInjector::Record& call : injector_.GetRecord())
    EXPECT_NE(call.operation, QORPLMStoreOperation::kSetLoadMode);  // nothing written
  EXPECT_EQ(Mode(shape.get()), 4);
  EXPECT_EQ(seeded_.Stored(s().shape2).loadMode, 4);
}

TEST_F(QORPLMLoadModeTest, ADisconnectedRepositoryRefusesTheSwitch) {
  const PLMIRepresentationLoadMode_var shape = ShapeMode(s().shape2);
  ASSERT_TRUE(shape);
  ASSERT_EQ(S_OK, QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider));
  EXPECT_EQ(shape->SetLoadMode(3), E_FAIL);
  EXPECT_EQ(Mode(shape.get()), 1);
  EXPECT_EQ(seeded_.Stored(s().shape2).loadMode, 1);
}

TEST_F(QORPLMLoadModeTest, ASaveOfTheRepresentationKeepsItsSwitchedMode) {
  const QORIPLMComponent_var shape = Loaded(s().shape1);
  ASSERT_TRUE(shape);
  ASSERT_EQ(S_OK, PLMIRepresentationLoadMode_var(shape.get())->SetLoadMode(2));
  ASSERT_EQ(S_OK, shape->SetDisplayName("Renamed shape"));
  QORListPtrQORIPLMComponent list;
  ASSERT_EQ(S_OK, list.Append(shape.get()));
  QORPLMProtectedSaver saver;
  ASSERT_EQ(S_OK, saver.Save(list));
  const QORPLMComponentRow stored = seeded_.Stored(s().shape1);
  EXPECT_EQ(stored.displayName, "Renamed shape");
  EXPECT_EQ(stored.loadMode, 2);
}

// Cell-like sub-assemblies: InstA made flexible in the store before the open.
class QORPLMRepositionableTest : public QORPLMAccessTest {
 protected:
  void SetUp() override {
    QORPLMAccessTest::SetUp();
    QORPLMSaveBatch batch;
    QORPLMComponentRow instA = seeded_.Stored(s().instA);
    instA.rigidity = 0;
    QORPLMComponentRow instA2 = seeded_.Stored(s().instA2);
    instA2.repositionability = 1;
    batch.modified = {instA, instA2};
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(S_OK, seeded_.store().SaveBatch(batch, "seed", refused));
    ASSERT_EQ(S_OK, ConnectTst());
    ASSERT_EQ(S_OK, Open(s().root, QORPLMLoadingRules::kVisualizationLoadMode, root_));
  }
  void TearDown() override {
    root_.reset();
    QORPLMAccessTest::TearDown();
  }
  QORBaseUnknown_var root_;
};

TEST_F(QORPLMRepositionableTest, AnOccurrenceUnderAFlexibleSubAssemblyCanBeRepositioned) {
  QORIPLMNavOccurrence_var root;
  ASSERT_EQ(S_OK,
            QORRootOccurrenceMgr::CreateAndUnfold(QORIPLMNavReference_var(root_.get()).get(), *root.put()));
  std::vector<QORIPLMNavOccurrence_var> subs, underA, underB;
  ASSERT_EQ(S_OK, root->ListChildOccurrences(subs));
  ASSERT_EQ(subs.size(), 2u);
  ASSERT_EQ(S_OK, subs[0]->ListChildOccurrences(underA));
  ASSERT_EQ(S_OK, subs[1]->ListChildOccurrences(underB));
  ASSERT_EQ(underA.size(), 2u);
  ASSERT_EQ(underB.size(), 1u);
  struct Row {
    const char* name;
    QORIPLMNavOccurrence* occurrence;
    uint8_t expected;
  };
  const Row rows[] = {
      {"root", root.get(), 0},
      {"InstA under the rigid root", subs[0].get(), 0},
      {"InstA1 under the flexible InstA", underA[0].get(), 1},
      {"InstA2 under the flexible InstA, marked", underA[1].get(), 0},
      {"InstB1 under the rigid InstB", underB[0].get(), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QORIPLMRepositionableValue_var value(row.occurrence);
    ASSERT_TRUE(value);
    uint8_t state = 7;
    EXPECT_EQ(S_OK, value->GetRepositionableValue(state));
    EXPECT_EQ(state, row.expected);
  }
  EXPECT_FALSE(QORIPLMRepositionableValue_var(root_.get()));  // references have none
}

}  // namespace
