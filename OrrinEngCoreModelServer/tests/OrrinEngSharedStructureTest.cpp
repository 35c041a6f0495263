// A structure whose every level holds two instances of the next (acyclic,
// every row valid), a part with a shape at the bottom: the paths double at
// each level. The open's filter and a change of load mode from a reference
// see each path's representation, and must not cost one walk per path: the
// answers are those of the per-path walk, and a structure of 40 levels opens
// and switches.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "OrrinEngTestSupport.h"
#include "QORPLMEngTestHooks.h"
#include "QORPLMStoreSeed.h"
#include "QORPLMStoreTestHooks.h"
#include "QORPLMStructureTestHooks.h"
#include "QORRootOccurrenceMgr.h"

namespace orrinengtest {
namespace {

using qortest::WriteSelection;

// What a user sees: each command's code, status and the shape's mode after it.
struct Outcome {
  std::string open;            // code, status_open and the diagnostic of the edit open
  std::string toVisu;          // from the top reference to "VisuMode": code, status, shape's mode
  std::string toEdit;          // from the top reference to "EditMode": the same
  std::string fromOccurrence;  // from the top's first occurrence to "DMUMode": the same ("" when not run)
  size_t cadQueries = 0;       // the filter's questions
  int shapeWrites = 0;         // load mode writes of the shape by the two changes from the reference
};

class OrrinEngSharedStructure : public EngTest {
 protected:
  void TearDown() override {
    injector_.Remove();
    QORPLMStructureTestHooks::Reset();
    EngTest::TearDown();
  }

  // levels_[0] on top, levels_.back() the part; firstInstance_ is the top's first instance.
  void Seed(QORPLMStore& store, int depth, bool foreignShape, bool flexible = false) {
    levels_.clear();
    std::vector<QORPLMComponentRow> levels;
    for (int i = 0; i + 1 < depth; ++i)
      levels.push_back(QORPLMStoreSeed::Reference("Level " + std::to_string(i)));
    levels.push_back(QORPLMStoreSeed::Reference("Level part", "3DPart"));
    QORPLMSaveBatch batch;
    for (int i = 0; i + 1 < depth; ++i) {
      for (int k = 1; k <= 2; ++k) {
        batch.created.push_back(
            QORPLMStoreSeed::Instance(levels[i], levels[i + 1], k, "Level." + std::to_string(k)));
        if (flexible) batch.created.back().rigidity = 0;
      }
      if (i == 0) firstInstance_ = batch.created[batch.created.size() - 2].physicalId.ToString();
    }
    QORPLMComponentRow shape = QORPLMStoreSeed::RepReference(levels.back(), "Level shape");
    if (foreignShape) shape.cadIdentifier = "foreign";
    shapeId_ = shape.physicalId;
    shape_ = shape.physicalId.ToString();
    batch.created.push_back(QORPLMStoreSeed::RepInstance(levels.back(), shape, 1));
    batch.created.push_back(std::move(shape));
    batch.attributes.push_back({levels.back().physicalId, "V_usage", QORPLMValue::String("3DPart")});
    for (QORPLMComponentRow& level : levels) {
      levels_.push_back(level.physicalId.ToString());
      batch.created.push_back(std::move(level));
    }
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK)
        << store.GetLastError().message;
  }

  std::string ShapeMode() {
    Ovn::Parameters in;
    in.WriteStringArray("componentIds", {QORUnicodeString(shape_)});
    const CommandRun run = Run(engineering_, "OrrinEngGetLoadMode", in, 2);
    return run.HasResult() ? run.Result()["loadMode"][0].get<std::string>() : std::string("none");
  }

  std::string Change(Ovn::Parameters& in, const char* mode) {
    in.WriteString("targetmode", mode);
    const CommandRun run = Run(engineering_, "OrrinEngChangeLoadMode", in, 2);
    char code[16];
    std::snprintf(code, sizeof code, "%08x", static_cast<unsigned>(run.hr));
    return std::string(code) + " " + run.Status() + " " + ShapeMode();
  }

  int ShapeWrites() const {
    int writes = 0;
    for (const auto& r : injector_.GetRecord())
      writes += r.operation == QORPLMStoreOperation::kSetLoadMode && r.physicalId == shape_;
    return writes;
  }

  // Opens in edit mode, then switches from the top reference to the
  // visualization mode and back to edit (the shape's change failing when
  // failShape), then from an occurrence when withOccurrence.
  Outcome Walk(int depth, bool foreignShape, bool failShape, bool withOccurrence) {
    Outcome outcome;
    EndSession();
    FreshStore();
    ChangeStore(StorePath(), [&](QORPLMStore& store) { Seed(store, depth, foreignShape); });
    Connect();
    QORPLMEngTestHooks::Reset();
    QORPLMEngTestHooks::SetRecording(true);
    CommandRun run = Open(levels_.front(), true);
    QORPLMEngTestHooks::SetRecording(false);
    outcome.cadQueries = QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::CADIdentifierQuery).size();
    outcome.open = std::to_string(run.hr) + " " +
                   (run.HasResult() ? run.Result()["status_open"].dump() : "") + " " +
                   run.Diagnostic().dump();
    if (!run.HasResult() || run.Result()["status_open"] != true) return outcome;

    injector_.Install();
    if (failShape) injector_.FailObject(shapeId_, E_FAIL, QORPLMStoreOperation::kSetLoadMode);
    {
      Ovn::Parameters in;
      in.WriteString("componentId", levels_.front());
      outcome.toVisu = Change(in, "VisuMode");
    }
    {
      Ovn::Parameters in;
      in.WriteString("componentId", levels_.front());
      outcome.toEdit = Change(in, "EditMode");
    }
    outcome.shapeWrites = ShapeWrites();
    injector_.Remove();
    if (withOccurrence) {
      run = RunSession("OrrinSessionAddModelToScene");
      EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
      Ovn::Parameters in;
      WriteSelection(in, "selection", {levels_.front(), firstInstance_});
      outcome.fromOccurrence = Change(in, "DMUMode");
    }
    return outcome;
  }

  QORPLMStoreFaultInjector injector_;
  std::vector<std::string> levels_;
  std::string firstInstance_;
  std::string shape_;
  QORPLMPhysicalId shapeId_;
};

constexpr const char* kOpened = R"(0 true {"status_operation":"success","bSkipVMUpdate":false})";
constexpr const char* kRefused =
    R"(0 false {"status_operation":"success","bSkipVMUpdate":false,"errorList":[{"severity":0,)"
    R"("msgId":"VornixNotSupported","msgNLS":"The Vornix component are not supported in edit mode"}]})";
constexpr const char* kFailed = "80004005 failure UVMode";

// Runs body on a thread of its own; a walk that has not ended after
// minutes is a failure, and the program ends there, since the walk cannot
// be stopped.
void Bounded(const std::function<void()>& body) {
  std::packaged_task<void()> task(body);
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  if (done.wait_for(std::chrono::minutes(10)) != std::future_status::ready) {
    std::fprintf(stderr, "FAILED: the walk of the shared structure did not end\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  thread.join();
  done.get();
}

// writes and cadQueries are the new walk's; the walk by paths made, at 4
// levels, 32 writes (8 paths, each change and fall-back) and 11 questions
// (one per path), as many at 40 levels as there are paths.
struct Row {
  const char* name;
  int depth;
  bool foreignShape;
  bool failShape;
  bool withOccurrence;
  Outcome expected;
};

void Check(const Row& row, const Outcome& got) {
  EXPECT_EQ(got.open, row.expected.open);
  EXPECT_EQ(got.toVisu, row.expected.toVisu);
  EXPECT_EQ(got.toEdit, row.expected.toEdit);
  EXPECT_EQ(got.fromOccurrence, row.expected.fromOccurrence);
  EXPECT_EQ(got.shapeWrites, row.expected.shapeWrites);
  // The filter asks about the top, its two instances' references and each
  // distinct representation once.
  EXPECT_EQ(got.cadQueries, row.expected.cadQueries);
}

// A small structure: what the walk by paths answered (each row read from
// it), down to the writes of a shape whose change fails: two visits' worth
// (the change and its fall-back, each twice), the second one trying again.
TEST_F(OrrinEngSharedStructure, ASmallSharedStructureAnswersAsTheWalkByPaths) {
  LoadLibraries();
  const Row rows[] = {
      {"plain",
       4,
       false,
       false,
       true,
       {kOpened, "00000000 success VisuMode", "00000000 success EditMode", "00000000 success DMUMode", 4, 2}},
      {"change of the shape fails",
       4,
       false,
       true,
       true,
       {kOpened, kFailed, kFailed, "00000000 success DMUMode", 4, 8}},
      {"foreign shape", 4, true, false, false, {kRefused, "", "", "", 4, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome got = Walk(row.depth, row.foreignShape, row.failShape, row.withOccurrence);
    Check(row, got);
  }
}

// 2^39 paths reach the shape: the open, its filter and both changes end,
// with the answers of the small structure.
TEST_F(OrrinEngSharedStructure, FortyLevelsOpenAndSwitch) {
  LoadLibraries();
  const Row rows[] = {
      {"plain",
       40,
       false,
       false,
       false,
       {kOpened, "00000000 success VisuMode", "00000000 success EditMode", "", 4, 2}},
      {"change of the shape fails", 40, false, true, false, {kOpened, kFailed, kFailed, "", 4, 8}},
      {"foreign shape", 40, true, false, false, {kRefused, "", "", "", 4, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bounded([&] { Check(row, Walk(row.depth, row.foreignShape, row.failShape, row.withOccurrence)); });
  }
}

// Adding the 40-level model to the scene would make one occurrence per path:
// the command is refused with an error on its diagnostic, the host goes on,
// and the open model still answers and switches.
TEST_F(OrrinEngSharedStructure, FortyLevelsAreRefusedInTheSceneAndTheModelStays) {
  LoadLibraries();
  Bounded([&] {
    EndSession();
    FreshStore();
    ChangeStore(StorePath(), [&](QORPLMStore& store) { Seed(store, 40, false); });
    Connect();
    CommandRun run = Open(levels_.front(), true);
    ASSERT_TRUE(run.HasResult()) << run.output.ToJSON();
    ASSERT_EQ(run.Result()["status_open"], true);
    const std::string before = ShapeMode();

    run = RunSession("OrrinSessionAddModelToScene");
    EXPECT_EQ(run.hr, QOR_E_PLM_TOO_MANY_OCCURRENCES) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    // A failed command writes no result: no scene to report.
    EXPECT_FALSE(run.HasResult()) << run.output.ToJSON();
    const auto diagnostic = run.Diagnostic();
    ASSERT_TRUE(diagnostic.contains("errorList")) << diagnostic.dump();
    EXPECT_EQ(diagnostic["errorList"][0]["msgId"], "TooManyOccurrences");

    EXPECT_EQ(ShapeMode(), before);
    Ovn::Parameters in;
    in.WriteString("componentId", levels_.front());
    EXPECT_EQ(Change(in, "VisuMode"), "00000000 success VisuMode");
    // Refused again, as the first time.
    run = RunSession("OrrinSessionAddModelToScene");
    EXPECT_EQ(run.hr, QOR_E_PLM_TOO_MANY_OCCURRENCES) << run.output.ToJSON();
  });
}

// Everything below the top of a shared structure, each occurrence named by
// its whole path, makes an answer of occurrences times depth: past as many
// path elements as the host may hold occurrences, the refresh status is
// refused with "AnswerTooLarge" before it is built, and the session goes on.
TEST_F(OrrinEngSharedStructure, ARefreshStatusPastTheAnswerLimitIsRefusedAndTheSessionGoesOn) {
  LoadLibraries();
  ChangeStore(StorePath(), [&](QORPLMStore& store) { Seed(store, 8, false); });
  Connect();
  const CommandRun opened = Open(levels_.front(), true);
  ASSERT_EQ(opened.Result()["status_open"], true) << opened.output.ToJSON();
  Ovn::Parameters in;
  qortest::WriteSelections(in, "selections", {{levels_.front()}});
  in.WriteBool("bExpandAll", true);
  const std::string mode = ShapeMode();
  ASSERT_NE(mode, "none");

  // 255 occurrences and 128 representation occurrences, named by 2,000 path elements and more.
  QORPLMStructureTestHooks::SetMaxOccurrences(600);
  CommandRun run = Run(session_, "OrrinSessionGetRefreshStatus", in, 2);
  EXPECT_EQ(run.hr, E_OUTOFMEMORY) << run.output.ToJSON();
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.HasResult());
  const auto diagnostic = run.Diagnostic();
  ASSERT_TRUE(diagnostic.contains("errorList")) << diagnostic.dump();
  EXPECT_EQ(diagnostic["errorList"][0]["msgId"], "AnswerTooLarge");

  EXPECT_EQ(ShapeMode(), mode);
  QORPLMStructureTestHooks::SetMaxOccurrences(0);
  run = Run(session_, "OrrinSessionGetRefreshStatus", in, 2);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  std::vector<QORUnicodeString> statuses;
  ASSERT_EQ(run.output.ReadStringArray("refreshStatus", statuses), S_OK);
  EXPECT_GT(statuses.size(), 255u);
}

// An edit under one showing of a shared reference adds occurrences wherever
// the reference is shown: the limit counts them all. Past it, the edit
// answers "TooManyOccurrences" and is taken out: the session shows what it
// showed, the next save stores nothing of it, and the model is shown again
// in the scene at exactly its occurrences; with room it is made and shown
// in both places.
TEST_F(OrrinEngSharedStructure, AnEditUnderASharedReferenceCountsEveryPlaceItIsShown) {
  LoadLibraries();
  // The top holds the middle level twice, which holds the part twice.
  ChangeStore(StorePath(), [&](QORPLMStore& store) { Seed(store, 3, false); });
  Connect();
  const CommandRun opened = Open(levels_.front(), true);
  ASSERT_TRUE(opened.HasResult()) << opened.output.ToJSON();
  ASSERT_EQ(opened.Result()["status_open"], true);
  ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
  const char* underMiddle = "SELECT physical_id FROM component WHERE owner = ?1 AND deleted = 0";
  const std::vector<std::string> stored = StoreReader(StorePath()).Column(underMiddle, {levels_[1]});
  ASSERT_EQ(stored.size(), 2u);
  const qortest::IdPath middle{levels_[0], firstInstance_};
  const qortest::IdPath part{levels_[0], firstInstance_, stored[0]};
  const size_t live = QORPLMStructureTestHooks::LiveOccurrences();

  const auto instance = [&] {
    Ovn::Parameters in;
    WriteSelection(in, "owner", middle);
    WriteSelection(in, "selection", part);
    in.WriteString("options", "{}");
    return Run(engineering_, "OrrinEngCreateEngInstance", in, 2);
  };
  const struct {
    const char* name;
    size_t room;  // what the edit brings under one showing, and one less than under both
    std::function<CommandRun()> run;
  } rows[] = {
      // The part and its shape, under each showing of the middle level.
      {"instance", 3, instance},
      // The shape, under each showing.
      {"representation", 1,
       [&] {
         Ovn::Parameters in;
         WriteSelection(in, "selection", middle);
         in.WriteInt32("designRange", 1);
         in.WriteString("representationName", "Skin");
         return Run(engineering_, "OrrinEngCreateRepresentation", in, 2);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QORPLMStructureTestHooks::SetMaxOccurrences(live + row.room);
    const CommandRun run = row.run();
    EXPECT_EQ(run.hr, QOR_E_PLM_TOO_MANY_OCCURRENCES) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    const auto diagnostic = run.Diagnostic();
    ASSERT_TRUE(diagnostic.contains("errorList")) << diagnostic.dump();
    EXPECT_EQ(diagnostic["errorList"][0]["msgId"], "TooManyOccurrences");
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live);
    QORPLMStructureTestHooks::SetMaxOccurrences(live);
    EXPECT_EQ(RunSession("OrrinSessionRemoveModelFromScene").hr, S_OK);
    const CommandRun shown = RunSession("OrrinSessionAddModelToScene");
    EXPECT_EQ(shown.hr, S_OK) << shown.output.ToJSON();
  }
  QORPLMStructureTestHooks::SetMaxOccurrences(0);
  CommandRun run = RunSession("OrrinSessionSave");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(StoreReader(StorePath()).Column(underMiddle, {levels_[1]}), stored);

  run = instance();
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live + 4);
  run = RunSession("OrrinSessionSave");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(StoreReader(StorePath()).Column(underMiddle, {levels_[1]}).size(), 3u);
}

// A list of what changed below a tree that memory ran out keeping (a new
// occurrence could not be listed) costs one walk of that whole tree, at the
// next synchronisation; from then on each edit's synchronisation visits what
// the edit changed again, not every occurrence of the model. The walk shows
// every occurrence the edits make, and the limit still counts every place an
// edited reference is shown. Rows: the listing that fails is the new
// instance's own, or one deep in the subtree it brings.
TEST_F(OrrinEngSharedStructure, ALostListCostsOneWalkOfTheTreeNotOnePerEdit) {
  LoadLibraries();
  for (const int failing : {1, 100}) {
    SCOPED_TRACE(failing);
    EndSession();
    FreshStore();
    ChangeStore(StorePath(), [&](QORPLMStore& store) { Seed(store, 8, false); });
    Connect();
    const CommandRun opened = Open(levels_.front(), true);
    ASSERT_EQ(opened.Result()["status_open"], true) << opened.output.ToJSON();
    ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
    const size_t shown = QORPLMStructureTestHooks::LiveOccurrences();
    const qortest::IdPath top{levels_.front()};
    const qortest::IdPath level1{levels_.front(), firstInstance_};
    const auto representation = [&](const qortest::IdPath& on, const std::string& name) {
      Ovn::Parameters in;
      WriteSelection(in, "selection", on);
      in.WriteInt32("designRange", 1);
      in.WriteString("representationName", name);
      return Run(engineering_, "OrrinEngCreateRepresentation", in, 2);
    };

    // One more level-1 instance under the top: 126 occurrences and 64
    // representation occurrences below its own.
    QORPLMStructureTestHooks::FailListing(failing);
    Ovn::Parameters in;
    WriteSelection(in, "owner", top);
    WriteSelection(in, "selection", level1);
    in.WriteString("options", "{}");
    CommandRun run = Run(engineering_, "OrrinEngCreateEngInstance", in, 2);
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    QORPLMStructureTestHooks::FailListing(0);
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), shown + 191);

    // A shape on the top reference each: one representation occurrence.
    for (const char* name : {"Skin 1", "Skin 2", "Skin 3"}) {
      SCOPED_TRACE(name);
      const size_t before = QORPLMStructureTestHooks::LiveOccurrences();
      const int64_t visited = QORPLMStructureTestHooks::ChildrenVisited();
      run = representation(top, name);
      ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
      EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), before + 1);
      // Far below the 575 occurrences of the model.
      EXPECT_LE(QORPLMStructureTestHooks::ChildrenVisited() - visited, 20);
    }

    // The level-1 reference is shown three times now: a shape on it brings
    // three representation occurrences, refused one short of them.
    const size_t live = QORPLMStructureTestHooks::LiveOccurrences();
    QORPLMStructureTestHooks::SetMaxOccurrences(live + 2);
    run = representation(level1, "Lining");
    EXPECT_EQ(run.hr, QOR_E_PLM_TOO_MANY_OCCURRENCES) << run.output.ToJSON();
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live);
    QORPLMStructureTestHooks::SetMaxOccurrences(0);
    run = representation(level1, "Lining");
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live + 3);
  }
}

// Flexible at every level, everything below the top can be repositioned,
// each occurrence named by its whole path: past as many path elements as the
// host may hold occurrences, the flexibility answer is refused with
// "AnswerTooLarge" before a path is built, nothing is written, and the
// session goes on.
TEST_F(OrrinEngSharedStructure, AFlexibilityAnswerPastTheAnswerLimitIsRefusedAndTheSessionGoesOn) {
  LoadLibraries();
  ChangeStore(StorePath(), [&](QORPLMStore& store) { Seed(store, 8, false, true); });
  Connect();
  const CommandRun opened = Open(levels_.front(), true);
  ASSERT_EQ(opened.Result()["status_open"], true) << opened.output.ToJSON();
  ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
  Ovn::Parameters in;
  WriteSelection(in, "inContext", {levels_.front()});

  // 254 occurrences below the top, named by 1,792 path elements.
  QORPLMStructureTestHooks::SetMaxOccurrences(1000);
  OvnTestHooks::Reset();
  CommandRun run = Run(engineering_, "OrrinEngGetFlexible", in, 1);
  EXPECT_EQ(run.hr, E_OUTOFMEMORY) << run.output.ToJSON().substr(0, 400);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.HasResult());
  EXPECT_FALSE(run.output.Exists("repositionableValues"));
  EXPECT_FALSE(run.output.Exists("repositionables"));
  EXPECT_EQ(OvnTestHooks::GetSelectionConversionCalls(), 0);
  const auto diagnostic = run.Diagnostic();
  ASSERT_TRUE(diagnostic.contains("errorList")) << diagnostic.dump();
  EXPECT_EQ(diagnostic["errorList"][0]["msgId"], "AnswerTooLarge");

  QORPLMStructureTestHooks::SetMaxOccurrences(0);
  run = Run(engineering_, "OrrinEngGetFlexible", in, 1);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON().substr(0, 400);
  std::vector<int32_t> values;
  ASSERT_EQ(run.output.ReadInt32Array("repositionableValues", values), S_OK);
  EXPECT_EQ(values.size(), 254u);
  EXPECT_EQ(OvnTestHooks::GetSelectionConversionCalls(), 254);
}

}  // namespace
}  // namespace orrinengtest
