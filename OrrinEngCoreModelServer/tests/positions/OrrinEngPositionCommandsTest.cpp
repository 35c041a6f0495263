// Positions and freeze states of the example model's occurrences, read and
// changed through the commands, saved, and read back from the store file
// through a connection of its own.
//
// The example, as seeded (translations; every matrix the identity):
//   Bicycle
//   +- Frame.1 -> Frame assembly (0, 0, 0)
//   |  +- Top tube (0, 0, 0), Down tube (0, -120, 0)
//   +- Front wheel -> Wheel assembly (600, 0, 0)
//   +- Rear wheel -> Wheel assembly (-450, 0, 0)
//      (each wheel shows the same Rim.1 (0, 0, 0))
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OrrinEngPositionServices.h"
#include "OrrinEngTestSupport.h"
#include "OrrinSessionErrorMgr.h"
#include "OvnSelectionObject.h"

namespace orrinengtest {
namespace {

using qortest::IdPath;
using qortest::SelectionSet;
using qortest::WriteSelection;
using qortest::WriteSelections;
using Coefficients = std::array<double, 12>;

// The same name is used to write, to read and to register the serializer. With another name
// PositionOf would find nothing and return an empty vector.
constexpr const char* kTransformationType = "QORMathTransformation";
// Coefficients 0 to 2 are where x goes, 3 to 5 where y goes, 6 to 8 where z goes, and 9 to 11 are
// the translation.
constexpr Coefficients kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
// A quarter turn about z: x goes to y, y to -x.
constexpr Coefficients kQuarterTurn = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};

// The translation is replaced, not added to. Callers may therefore pass just the nine matrix
// numbers: the last three start as zero and are set here.
constexpr Coefficients Translated(Coefficients c, double x, double y, double z) {
  c[9] = x;
  c[10] = y;
  c[11] = z;
  return c;
}

class OrrinEngPositions : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    LoadLibraries();
    // The ids are read from the store before the model is opened, so a test can still change
    // stored rows in between. Ids of the root and the frame instance are constants and need no
    // lookup.
    const StoreReader reader(StorePath());
    frontWheel_ = reader.IdOf("Front wheel", 1);
    rearWheel_ = reader.IdOf("Rear wheel", 1);
    topTube_ = reader.IdOf("Top tube", 1);
    downTube_ = reader.IdOf("Down tube", 1);
    rim_ = reader.IdOf("Rim.1", 1);
    tubeShape_ = reader.IdOf("Tube shape", 3);
  }

  // Occurrence paths.
  IdPath Root() const { return {ExampleProductStore::kRootId}; }
  IdPath Frame() const { return {ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId}; }
  IdPath FrontWheel() const { return {ExampleProductStore::kRootId, frontWheel_}; }
  IdPath RearWheel() const { return {ExampleProductStore::kRootId, rearWheel_}; }
  IdPath TopTube() const {
    return {ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_};
  }
  IdPath DownTube() const {
    return {ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, downTube_};
  }
  // This path and RearRim end in the same instance and differ only in the wheel between. That
  // makes them two occurrences whose shared instance has a single stored position.
  IdPath FrontRim() const { return {ExampleProductStore::kRootId, frontWheel_, rim_}; }
  IdPath RearRim() const { return {ExampleProductStore::kRootId, rearWheel_, rim_}; }
  // An instance alone designates the instance, not an occurrence.
  IdPath BareInstance() const { return {frontWheel_}; }

  // Changes stored instances before the model is opened.
  void ChangeStored(const std::string& physicalId, const std::function<void(QORPLMComponentRow&)>& change) {
    // An ASSERT inside this lambda leaves only the lambda, so the calling test carries on after a
    // failure here.
    ChangeStore(StorePath(), [&](QORPLMStore& store) {
      QORPLMPhysicalId id;
      ASSERT_EQ(QORPLMPhysicalId::Parse(physicalId, id), S_OK);
      QORPLMComponentRow row;
      // The full row is read, changed and written back, so the fields that the change does not
      // touch keep their stored values.
      ASSERT_EQ(store.ReadComponent(id, row), S_OK);
      change(row);
      QORPLMSaveBatch batch;
      batch.modified.push_back(row);
      std::vector<QORPLMRefusal> refused;
      ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
    });
  }
  void StorePosition(const std::string& physicalId, const Coefficients& position) {
    ChangeStored(physicalId, [&](QORPLMComponentRow& row) { row.position = position; });
  }
  void StoreFrozen(const std::string& physicalId) {
    ChangeStored(physicalId, [](QORPLMComponentRow& row) { row.frozen = true; });
  }
  void StoreNotEditable(const std::string& physicalId) {
    ChangeStore(StorePath(), [&](QORPLMStore& store) {
      QORPLMPhysicalId id;
      ASSERT_EQ(QORPLMPhysicalId::Parse(physicalId, id), S_OK);
      // Editability is set through a call of its own on the store, not through a row saved in a
      // batch, so ChangeStored cannot be used for it.
      ASSERT_EQ(store.SetEditability(id, false, ""), S_OK);
    });
  }

  static void WriteSelections(Ovn::Parameters& in, const std::vector<IdPath>& paths) {
    // The qualified name is needed: inside the class this function hides the one brought in by the
    // using declaration.
    qortest::WriteSelections(in, "selections", paths);
  }
  // A position as the client sends it; any count of coefficients.
  static void WritePosition(Ovn::Parameters& in, const std::vector<double>& coefficients) {
    // A vector rather than Coefficients, so that a test can send eleven or thirteen numbers.
    Ovn::Parameters nested;
    ASSERT_EQ(nested.WriteDoubleArray("coefficients", coefficients), S_OK);
    ASSERT_EQ(in.WriteObjectPrivate("position", kTransformationType, nested), S_OK);
  }
  static std::vector<double> Vector(const Coefficients& c) { return {c.begin(), c.end()}; }

  // The "position" of an output; empty when absent.
  static std::vector<double> PositionOf(const CommandRun& run) {
    Ovn::Parameters nested;
    std::vector<double> coefficients;
    // An absent position gives an empty vector, which never equals the twelve expected numbers. A
    // comparison with Vector(...) therefore also proves that the output was there.
    if (SUCCEEDED(run.output.ReadParameters("position", kTransformationType, nested))) {
      EXPECT_EQ(nested.ReadDoubleArray("coefficients", coefficients), S_OK);
    }
    return coefficients;
  }

  CommandRun GetPosition(const IdPath& selection, const IdPath& context = {}) {
    Ovn::Parameters in;
    WriteSelection(in, "selection", selection);
    // An empty path leaves the parameter out altogether, and the command then works from the root.
    if (!context.empty()) WriteSelection(in, "context", context);
    return Run(engineering_, "OrrinEngGetPosition", in);
  }
  CommandRun SetPosition(const IdPath& selection, const Coefficients& position, const IdPath& context = {}) {
    Ovn::Parameters in;
    WriteSelection(in, "selection", selection);
    if (!context.empty()) WriteSelection(in, "context", context);
    WritePosition(in, Vector(position));
    return Run(engineering_, "OrrinEngSetPosition", in);
  }
  CommandRun GetFreeze(const std::vector<IdPath>& selections) {
    Ovn::Parameters in;
    WriteSelections(in, selections);
    return Run(engineering_, "OrrinEngGetFreezePosition", in);
  }
  CommandRun SetFreeze(const std::vector<IdPath>& selections, const std::vector<bool>& wanted,
                       int version = 1) {
    Ovn::Parameters in;
    WriteSelections(in, selections);
    // The array is written even when it is shorter than the selections. A test that needs it
    // absent has to build its own parameters.
    EXPECT_EQ(in.WriteBoolArray("freezeStatus", wanted), S_OK);
    return Run(engineering_, "OrrinEngSetFreezePosition", in, version);
  }

  // The absolute position the model gives now.
  std::vector<double> AbsoluteNow(const IdPath& selection) {
    const CommandRun run = GetPosition(selection);
    // The status is checked along with the numbers, because a failed read gives the identity and
    // could pass for a real position.
    EXPECT_EQ(run.Result(), (ordered_json{{"status_get_position", true}})) << run.output.ToJSON();
    return PositionOf(run);
  }

  void Save() {
    const CommandRun run = RunSession("OrrinSessionSave");
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result()["status_save"], true) << run.output.ToJSON();
  }

  // The stored position of an instance, read by another connection.
  Coefficients StoredPosition(const std::string& physicalId) const {
    const auto row =
        StoreReader(StorePath())
            .Row(
                "SELECT pos0, pos1, pos2, pos3, pos4, pos5, pos6, pos7, pos8, pos9, pos10, pos11 "
                "FROM component WHERE physical_id = ?1",
                physicalId);
    // Starts as zeros, and the loop is bounded by both sizes, so a missing row is reported by the
    // size check and does not read past the end.
    Coefficients c{};
    EXPECT_EQ(row.size(), c.size()) << physicalId;
    for (size_t i = 0; i < row.size() && i < c.size(); ++i) c[i] = std::stod(row[i]);
    return c;
  }
  std::string StoredFrozen(const std::string& physicalId) const {
    return StoreReader(StorePath())
        .Row("SELECT frozen FROM component WHERE physical_id = ?1", physicalId)
        .at(0);
  }

  static std::vector<std::string> Synchronized() {
    std::vector<std::string> ids;
    // Returns the synchronised object ids in call order since recording was switched on. Nothing
    // is cleared between calls, so a check at the end of a test covers the changes made before it.
    for (const QORPLMEngCall& call :
         QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::OccurrenceSynchronization))
      ids.push_back(call.objectId.str());
    return ids;
  }

  std::string frontWheel_, rearWheel_, topTube_, downTube_, rim_, tubeShape_;
};

// --- Reading positions ------------------------------------------------------------

TEST_F(OrrinEngPositions, PositionsAreComposedFromTheRootOrReadInTheContextsFrame) {
  // The frame turned a quarter about z and lifted: what stands in it turns too.
  StorePosition(ExampleProductStore::kFrameInstanceId, Translated(kQuarterTurn, 0, 0, 500));
  // A sheared and stretched top tube: x goes to 2x, y to x + y.
  StorePosition(topTube_, {2, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0});
  // Has to follow the StorePosition calls, which change the store that the model is then opened
  // from.
  OpenExample();
  const IdPath topTubeShape = {ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_,
                               tubeShape_};
  // Without a context the transformations from the root down are composed. The down tube stands at
  // (0, -120, 0) in the frame; the quarter turn sends y to -x, which gives (120, 0, 0), and the
  // lift makes it (120, 0, 500). For the top tube, x goes to 2x in the frame and so to 2y from the
  // root, while y goes to x + y and so to -x + y.
  const struct {
    const char* name;
    IdPath selection;
    IdPath context;  // empty: none
    // With a context the result is the inverse of the context's position applied to the
    // selection's. Between the wheels that is 600 - (-450) = 1050. For the front wheel seen from
    // the turned down tube, (600, 0, 0) - (120, 0, 500) = (480, 0, -500), and turning back sends x
    // to -y, hence (0, -480, -500). For the sheared tube, the inverse sends x to 0.5x and y to y -
    // 0.5x, so (0, -120, 0) becomes (60, -120, 0).
    Coefficients expected;
  } cases[] = {
      {"Root", Root(), {}, kIdentity},
      {"Wheel", FrontWheel(), {}, Translated(kIdentity, 600, 0, 0)},
      {"UnderTheTurnedFrame", DownTube(), {}, Translated(kQuarterTurn, 120, 0, 500)},
      {"RimOfTheRearWheel", RearRim(), {}, Translated(kIdentity, -450, 0, 0)},
      {"RepresentationGivesItsOccurrence",
       topTubeShape,
       {},
       Translated({0, 2, 0, -1, 1, 0, 0, 0, 1}, 0, 0, 500)},
      {"InItsFathersFrame", DownTube(), Frame(), Translated(kIdentity, 0, -120, 0)},
      {"BetweenTheWheels", FrontRim(), RearWheel(), Translated(kIdentity, 1050, 0, 0)},
      {"InTheTurnedTubesFrame", FrontWheel(), DownTube(),
       Translated({0, -1, 0, 1, 0, 0, 0, 0, 1}, 0, -480, -500)},
      {"InTheShearedTubesFrame", DownTube(), TopTube(),
       Translated({0.5, 0, 0, -0.5, 1, 0, 0, 0, 1}, 60, -120, 0)},
      {"ItselfAsContext", DownTube(), DownTube(), kIdentity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = GetPosition(c.selection, c.context);
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result(), (ordered_json{{"status_get_position", true}}));
    // Exact comparison works because whole numbers and halves have exact binary forms, and so do
    // the steps between them.
    EXPECT_EQ(PositionOf(run), Vector(c.expected));
    EXPECT_EQ(run.Diagnostic(), (ordered_json{{"status_operation", "success"}}));
  }
}

TEST_F(OrrinEngPositions, AReadThatFindsNoPositionReportsFalseWithTheIdentity) {
  OpenExample();
  // Both cases hold a selection that can be read but is no occurrence. The command therefore runs
  // and says false, unlike an id path that designates nothing, which ends in E_FAIL.
  const struct {
    const char* name;
    IdPath selection;
    IdPath context;
  } cases[] = {
      {"SelectionIsNoOccurrence", BareInstance(), {}},
      {"ContextIsNoOccurrence", FrontWheel(), BareInstance()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = GetPosition(c.selection, c.context);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result(), (ordered_json{{"status_get_position", false}}));
    EXPECT_EQ(PositionOf(run), Vector(kIdentity));
  }
}

TEST_F(OrrinEngPositions, AContextWhoseFrameCannotBeInvertedGivesNoPosition) {
  // A flattened frame: nothing can be expressed in it.
  StorePosition(ExampleProductStore::kFrameInstanceId, Translated({0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, 0, 0));
  OpenExample();
  // Reading in the frame's own coordinates needs the inverse of the frame's matrix, and with all
  // nine numbers zero there is none.
  CommandRun run = GetPosition(DownTube(), Frame());
  EXPECT_EQ(run.Result(), (ordered_json{{"status_get_position", false}}));
  EXPECT_EQ(PositionOf(run), Vector(kIdentity));
  // The absolute position is still there to read.
  EXPECT_EQ(AbsoluteNow(DownTube()), Vector(Translated({0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, 0, 0)));
  // Nor can anything be placed under it.
  run = SetPosition(DownTube(), Translated(kIdentity, 1, 2, 3));
  // The stored position is relative to the father, so placing from the root also needs the
  // father's inverse. It fails for the same reason as the read in context.
  EXPECT_EQ(run.Result(), (ordered_json{{"status_set_position", false}}));
  Save();
  // The seeded values are still there after the save, so the refused placement left no half-made
  // change in the session.
  EXPECT_EQ(StoredPosition(downTube_), Translated(kIdentity, 0, -120, 0));
}

TEST_F(OrrinEngPositions, SelectionsThatCannotBeReadStopTheCommandBeforeItRuns) {
  OpenExample();
  // The first id is the real root and only the second one is unknown, so the failure comes from
  // resolving the path and not from a missing model.
  const IdPath nowhere = {ExampleProductStore::kRootId, "5E55100000000000000000000000FFFF"};
  const struct {
    const char* name;
    IdPath selection;  // empty: no "selection" parameter
    IdPath context;    // empty: no "context" parameter
  } cases[] = {
      {"NoSelection", {}, {}},
      {"SelectionDesignatesNothing", nowhere, {}},
      {"ContextDesignatesNothing", FrontWheel(), nowhere},
  };
  for (const char* command : {"OrrinEngGetPosition", "OrrinEngSetPosition"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(command) + " " + c.name);
      Ovn::Parameters in;
      if (!c.selection.empty()) WriteSelection(in, "selection", c.selection);
      if (!c.context.empty()) WriteSelection(in, "context", c.context);
      // A valid position is always given, so that OrrinEngSetPosition can fail only on the
      // selection or the context. It is written for both commands to keep the loop simple.
      WritePosition(in, Vector(kIdentity));
      const CommandRun run = Run(engineering_, command, in);
      EXPECT_EQ(run.hr, E_FAIL);
      EXPECT_EQ(run.Status(), "failure");
      // A command stopped this early gives no result at all, not a status of false, and no
      // position either.
      EXPECT_FALSE(run.HasResult());
      EXPECT_FALSE(run.output.Exists("position"));
    }
  }
}

TEST_F(OrrinEngPositions, APositionThatCannotBeWrittenIsPublishedAndEndsTheOutput) {
  OpenExample();
  // No writer for transformations while this test runs; the registry is the
  // process's, so the pair the libraries registered is put back at its end.
  const Ovn::Parameters any;
  struct Registered {
    Ovn::SerializeFunction serialize;
    Ovn::UnserializeFunction unserialize;
    // Restoring in a destructor also covers the ASSERTs below, which return early. Later tests in
    // this process would otherwise have no serializer for positions.
    ~Registered() {
      Ovn::Parameters::RegisterSerializer(kTransformationType, typeid(QORMathTransformation), serialize,
                                          unserialize);
    }
  } const registered{
      Ovn::Parameters::GetSerializeFunction(kTransformationType, typeid(QORMathTransformation)),
      Ovn::Parameters::GetUnserializeFunction(any, kTransformationType, typeid(QORMathTransformation))};
  ASSERT_NE(registered.serialize, nullptr);
  // Registering a null pair takes the writer away. It must come after the struct above has fetched
  // the old pair, or there would be nothing to put back.
  ASSERT_EQ(Ovn::Parameters::RegisterSerializer(kTransformationType, typeid(QORMathTransformation), nullptr,
                                                nullptr),
            S_FALSE);
  const CommandRun run = GetPosition(FrontWheel());
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  // The position itself was computed, yet the failed write ends the output: not even the status
  // follows it.
  EXPECT_FALSE(run.HasResult());
  EXPECT_FALSE(run.output.Exists("position"));
  ASSERT_EQ(run.output.GetPublishedErrors().size(), 1u);
  // The error is published on the output, the set being written. A position that cannot be read is
  // published on the input instead.
  EXPECT_EQ(run.output.GetPublishedErrors().front().str(),
            "Serialize Error in Parameters::WriteObject() property <position> type <QORMathTransformation>");
}

// --- Placing occurrences ----------------------------------------------------------

TEST_F(OrrinEngPositions, PlacementsMoveTheInstancesAndAreSaved) {
  StorePosition(ExampleProductStore::kFrameInstanceId, Translated(kQuarterTurn, 0, 0, 500));
  OpenExample();
  // Switched on only after opening, so the list checked below holds just what the placements
  // synchronised.
  QORPLMEngTestHooks::SetRecording(true);

  // From the root, under the turned frame: the instance is turned back.
  const Coefficients tube = Translated(kIdentity, 100, 0, 0);
  // The new instance position is the inverse of the frame's applied to the wanted one. (100, 0, 0)
  // - (0, 0, 500) = (100, 0, -500), and turning back sends x to -y, giving (0, -100, -500) with
  // the matrix of the reverse turn. Those are the numbers checked in the store after the save.
  CommandRun run = SetPosition(DownTube(), tube);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_set_position", true}}));
  // The output repeats the position as it was asked for, in the caller's frame, and not the
  // instance position derived from it.
  EXPECT_EQ(PositionOf(run), Vector(tube));
  EXPECT_EQ(run.Diagnostic(), (ordered_json{{"status_operation", "success"}, {"bSkipVMUpdate", false}}));
  EXPECT_EQ(AbsoluteNow(DownTube()), Vector(tube));

  // In the rear wheel's frame.
  run = SetPosition(FrontWheel(), Translated(kQuarterTurn, 1000, 0, 0), RearWheel());
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_set_position", true}}));
  // The rear wheel is not turned, so its offset is simply added: -450 + 1000 = 550.
  EXPECT_EQ(AbsoluteNow(FrontWheel()), Vector(Translated(kQuarterTurn, 550, 0, 0)));

  // The rim's instance is shared by both wheels: both rims move.
  run = SetPosition(FrontRim(), Translated(kQuarterTurn, 550, 5, 0));
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  // The front wheel now stands turned at (550, 0, 0), so the wanted rim is (0, 5, 0) away from it
  // and not turned against it. Turning back sends y to x, which makes the instance position (5, 0,
  // 0). Under the rear wheel, which is not turned, that reads -450 + 5 = -445.
  EXPECT_EQ(AbsoluteNow(RearRim()), Vector(Translated(kIdentity, -445, 0, 0)));

  // Each change synchronised the occurrence it moved.
  EXPECT_EQ(Synchronized(), (std::vector<std::string>{downTube_, frontWheel_, rim_}));

  Save();
  // Stored positions are relative to the father, so these differ from the absolute ones wherever
  // the father is turned or moved.
  EXPECT_EQ(StoredPosition(downTube_), Translated({0, -1, 0, 1, 0, 0, 0, 0, 1}, 0, -100, -500));
  EXPECT_EQ(StoredPosition(frontWheel_), Translated(kQuarterTurn, 550, 0, 0));
  EXPECT_EQ(StoredPosition(rim_), Translated(kIdentity, 5, 0, 0));
  // Untouched.
  EXPECT_EQ(StoredPosition(topTube_), kIdentity);
  EXPECT_EQ(StoredPosition(rearWheel_), Translated(kIdentity, -450, 0, 0));
}

TEST_F(OrrinEngPositions, APlacementThatCannotBeMadeChangesNothing) {
  StoreNotEditable(downTube_);
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  // The root has no instance to hold a position, and the down tube was made not editable before
  // opening. In the last case the selection itself could be moved, and only the context is at
  // fault.
  const struct {
    const char* name;
    IdPath selection;
    IdPath context;
  } cases[] = {
      {"RootOccurrence", Root(), {}},
      {"NotEditable", DownTube(), {}},
      {"SelectionIsNoOccurrence", BareInstance(), {}},
      {"ContextIsNoOccurrence", TopTube(), BareInstance()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Differs from the seeded positions in both matrix and translation, so a change that slipped
    // through would show in the store.
    const Coefficients wanted = Translated(kQuarterTurn, 7, 8, 9);
    const CommandRun run = SetPosition(c.selection, wanted, c.context);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result(), (ordered_json{{"status_set_position", false}}));
    // The position asked for goes back all the same.
    EXPECT_EQ(PositionOf(run), Vector(wanted));
  }
  // Checked after the loop, so one synchronisation in any of the cases would fail it.
  EXPECT_TRUE(Synchronized().empty());
  Save();
  EXPECT_EQ(StoredPosition(downTube_), Translated(kIdentity, 0, -120, 0));
  EXPECT_EQ(StoredPosition(topTube_), kIdentity);
}

TEST_F(OrrinEngPositions, WithoutAUsablePositionNothingRuns) {
  OpenExample();
  const std::string unserializeError =
      "Unserialize Error in Parameters::ReadObject() property <position> type <QORMathTransformation>";
  const struct {
    const char* name;
    std::vector<double> coefficients;  // empty: no "position"
    bool published;
  } cases[] = {
      {"NoPosition", {}, false},
      {"ElevenNumbers", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, true},
      {"ThirteenNumbers", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set for each case, because the errors are counted on it and one left from the case
    // before would spoil the count.
    Ovn::Parameters in;
    WriteSelection(in, "selection", FrontWheel());
    if (!c.coefficients.empty()) WritePosition(in, c.coefficients);
    const CommandRun run = Run(engineering_, "OrrinEngSetPosition", in);
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_FALSE(run.HasResult());
    EXPECT_FALSE(run.output.Exists("position"));
    // A missing position fails without a published error. A wrong count of numbers fails in the
    // unserializer, which publishes one on the set it reads from.
    EXPECT_EQ(in.GetPublishedErrors().size(), c.published ? 1u : 0u);
    if (c.published && !in.GetPublishedErrors().empty()) {
      EXPECT_EQ(in.GetPublishedErrors().front().str(), unserializeError);
    }
  }
  // Also shows that the three failed commands left the session usable.
  EXPECT_EQ(AbsoluteNow(FrontWheel()), Vector(Translated(kIdentity, 600, 0, 0)));
}

// --- Freeze states ----------------------------------------------------------------

TEST_F(OrrinEngPositions, FreezeStatesAreReadOnlyWhenEverySelectionHasOne) {
  StoreFrozen(rearWheel_);
  OpenExample();
  // The rim lies under the frozen rear wheel and still reads false: the state is that of its own
  // instance and is not inherited from above.
  CommandRun run = GetFreeze({FrontWheel(), RearWheel(), RearRim()});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(),
            (ordered_json{{"status_freeze_eng_instance", true}, {"freezeStatus", {false, true, false}}}));

  // In the first case the rear wheel has a state that could be read, but one selection without a
  // state makes the answer false for the whole list.
  const struct {
    const char* name;
    std::vector<IdPath> selections;
  } failing[] = {
      {"RootOccurrenceHasNoInstance", {RearWheel(), Root()}},
      {"NoOccurrence", {BareInstance()}},
      {"NoSelection", {}},
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(c.name);
    run = GetFreeze(c.selections);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    // The complete result is compared, so this also proves that no partial freezeStatus is
    // returned.
    EXPECT_EQ(run.Result(), (ordered_json{{"status_freeze_eng_instance", false}}));
  }
}

TEST_F(OrrinEngPositions, FreezeSelectionsThatCannotBeReadStopTheCommand) {
  OpenExample();
  const IdPath nowhere = {ExampleProductStore::kRootId, "5E55100000000000000000000000FFFF"};
  for (const char* command : {"OrrinEngGetFreezePosition", "OrrinEngSetFreezePosition"}) {
    // Leaving the array out stops the command with E_FAIL, whereas an empty array, tested
    // elsewhere, lets it run and report false.
    for (const bool withArray : {false, true}) {
      SCOPED_TRACE(std::string(command) + (withArray ? " one selection designates nothing" : " no array"));
      Ovn::Parameters in;
      if (withArray) WriteSelections(in, {FrontWheel(), nowhere});
      // Two states are given, one per selection, so the failure cannot come from the states.
      EXPECT_EQ(in.WriteBoolArray("freezeStatus", {true, true}), S_OK);
      const CommandRun run = Run(engineering_, command, in);
      EXPECT_EQ(run.hr, E_FAIL);
      EXPECT_EQ(run.Status(), "failure");
      EXPECT_FALSE(run.HasResult());
    }
  }
  Save();
  // The front wheel came first and could be resolved by itself, yet it was not frozen: the
  // selections are read completely before any change is made.
  EXPECT_EQ(StoredFrozen(frontWheel_), "0");
}

TEST_F(OrrinEngPositions, FreezingAndUnfreezingAreSavedAndSynchroniseTheRootOnce) {
  StoreFrozen(rearWheel_);
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  // Freezing and unfreezing are mixed in one call: the states pair with the selections by index,
  // and the rear wheel starts frozen.
  const CommandRun run = SetFreeze({FrontWheel(), DownTube(), RearWheel()}, {true, true, false});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_freeze_eng_instance", true}}));
  EXPECT_EQ(run.Diagnostic(), (ordered_json{{"status_operation", "success"}, {"bSkipVMUpdate", false}}));
  // Three changes give a single synchronisation, that of the root. A placement instead
  // synchronises the occurrence it moved.
  EXPECT_EQ(Synchronized(), (std::vector<std::string>{ExampleProductStore::kRootId}));
  EXPECT_EQ(GetFreeze({FrontWheel(), DownTube(), RearWheel()}).Result(),
            (ordered_json{{"status_freeze_eng_instance", true}, {"freezeStatus", {true, true, false}}}));

  Save();
  EXPECT_EQ(StoredFrozen(frontWheel_), "1");
  EXPECT_EQ(StoredFrozen(downTube_), "1");
  EXPECT_EQ(StoredFrozen(rearWheel_), "0");
  // The top tube was not selected. It shares the frame with the down tube, so this shows that
  // freezing does not spread to its neighbours.
  EXPECT_EQ(StoredFrozen(topTube_), "0");
}

TEST_F(OrrinEngPositions, AStateAlreadyThereIsListedForEveryClientAndStillCounts) {
  StoreFrozen(frontWheel_);
  StoreFrozen(rearWheel_);
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  // Version 1 too: this command always collects.
  const CommandRun run = SetFreeze({FrontWheel(), RearWheel(), TopTube()}, {true, true, false}, 1);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_freeze_eng_instance", true}}));
  // The three selections already have the state asked for, the top tube being unfrozen and asked
  // to stay so. That gives one entry per selection, and the entries do not turn the status to
  // false.
  const ordered_json already = {{"severity", 0}, {"msgId", "AlreadyFreezedOrUnFreezed"}};
  EXPECT_EQ(run.Diagnostic(), (ordered_json{{"status_operation", "success"},
                                            {"bSkipVMUpdate", false},
                                            {"errorList", {already, already, already}}}));
  // The root is synchronised even though no state changed.
  EXPECT_EQ(Synchronized(), (std::vector<std::string>{ExampleProductStore::kRootId}));
}

TEST_F(OrrinEngPositions, AFreezeThatCannotBeDoneEverywhereIsDoneNowhere) {
  StoreNotEditable(downTube_);
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  // The cases run one after another in the same session, so a state left behind by one would show
  // in the checks of the next.
  const struct {
    const char* name;
    std::vector<IdPath> selections;
    std::vector<bool> wanted;  // an empty vector still writes "freezeStatus"
    bool writeWanted;
  } cases[] = {
      // The front wheel is frozen first, then put back.
      {"NotEditableAfterAChange", {FrontWheel(), DownTube()}, {true, true}, true},
      {"RootOccurrenceAmongThem", {FrontWheel(), Root()}, {true, true}, true},
      {"FewerStatesThanSelections", {FrontWheel(), RearWheel()}, {true}, true},
      {"NoStates", {FrontWheel()}, {}, false},
      {"NoSelection", {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ovn::Parameters in;
    WriteSelections(in, c.selections);
    // Sending an empty array and sending none are different inputs, so the flag says which one is
    // meant.
    if (c.writeWanted) {
      EXPECT_EQ(in.WriteBoolArray("freezeStatus", c.wanted), S_OK);
    }
    const CommandRun run = Run(engineering_, "OrrinEngSetFreezePosition", in);
    // The command itself runs and succeeds; that nothing could be frozen is told only by the
    // status in the result.
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result(), (ordered_json{{"status_freeze_eng_instance", false}}));
    // Read back in the session after each case, since the save comes only at the end. The front
    // wheel is the one that would stay frozen if the undo were missing.
    EXPECT_EQ(GetFreeze({FrontWheel(), RearWheel()}).Result(),
              (ordered_json{{"status_freeze_eng_instance", true}, {"freezeStatus", {false, false}}}));
  }
  // Even the case that freezes and then undoes ends without a synchronisation, so it must come
  // only after the complete list has succeeded.
  EXPECT_TRUE(Synchronized().empty());
  Save();
  EXPECT_EQ(StoredFrozen(frontWheel_), "0");
  EXPECT_EQ(StoredFrozen(rearWheel_), "0");
  EXPECT_EQ(StoredFrozen(downTube_), "0");
}

TEST_F(OrrinEngPositions, FreezeErrorRecordsAnInternalErrorInAGivenCollector) {
  // Without a collector there is nowhere to record the error, and the return value says so. The
  // result tells whether the error was recorded, not whether a freeze failed.
  EXPECT_EQ(OrrinEngPositionServices::FreezeError(nullptr, 3, "Catalog", "Id"), E_FAIL);
  OrrinSessionErrorMgr errors;
  EXPECT_EQ(OrrinEngPositionServices::FreezeError(&errors, 3, "QORPLMFreeze", "FreezeRefused"), S_OK);
  std::vector<std::string> entries;
  errors.IterateAllErrors([&](int severity, const QORString& catalog, const QORString& id,
                              const QORUnicodeString& text, const QORUnicodeString& data) {
    entries.push_back(std::to_string(severity) + "|" + catalog.str() + "|" + id.str() + "|" + text.str() +
                      "|" + data.str());
  });
  // Catalog and id are kept as given while text and data stay empty. The severity recorded is 0,
  // whatever the 3 passed in.
  EXPECT_EQ(entries, (std::vector<std::string>{"0|QORPLMFreeze|FreezeRefused||"}));
}

// A placement is a rotation and a translation: one that is not (flattened,
// stretched, mirrored, too far) would leave nothing beneath it that can be
// read in context or moved, so it is refused with the reason and nothing of
// it reaches the store; a rotation within the tolerance is taken.
TEST_F(OrrinEngPositions, APlacementThatIsNoRotationAndTranslationIsRefused) {
  OpenExample();
  // The frame is the father and, in one case, the context of the placements. It is kept here to
  // prove at the end that it never moved.
  const Coefficients frameStored = StoredPosition(ExampleProductStore::kFrameInstanceId);
  // The tolerance grows with the value: 1e-9 for numbers up to 1, and 1e-9 x 1e12 = 1000 at the
  // limit, where an absolute 1e-9 would be finer than a double can hold.
  const auto expectNear = [](const std::vector<double>& got, const Coefficients& wanted) {
    ASSERT_EQ(got.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
      EXPECT_NEAR(got[i], wanted[i], 1e-9 * std::max(1.0, std::fabs(wanted[i])));
  };
  // A turn about z by about 1e-9: the two axes stay at right angles and their lengths differ from
  // 1 by far less than a double can show.
  const Coefficients tilted = {1, 1e-9, 0, -1e-9, 1, 0, 0, 0, 1, 0, 0, 0};
  // Each refused matrix breaks one rule: Stretched has an axis of length 2, Sheared has axes that
  // are not at right angles, Mirrored keeps both but has determinant -1, and AlmostAQuarterTurn is
  // off by 0.001 in length. The offset limit is 1e12 and belongs to the allowed range, so
  // -1.000001e12 is refused while 1e12 and -1e12 are taken. The accepted cases come last, so the
  // tube stays at its seeded place during the refusals.
  const struct {
    const char* name;
    Coefficients position;
    IdPath context;
    bool accepted;
  } cases[] = {
      {"Flattened", Translated({0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, 0, 0), {}, false},
      {"ScaledToOverflow", Translated({1e308, 0, 0, 0, 1e308, 0, 0, 0, 1e308}, 0, 0, 0), {}, false},
      {"OffsetToOverflow", Translated(kIdentity, 1e308, 0, 0), {}, false},
      {"OffsetBeyondTheLimit", Translated(kIdentity, 0, -1.000001e12, 0), {}, false},
      {"Stretched", Translated({2, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 0), {}, false},
      {"Sheared", Translated({1, 0, 0, 1, 1, 0, 0, 0, 1}, 0, 0, 0), {}, false},
      {"Mirrored", Translated({-1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 0), {}, false},
      {"AlmostAQuarterTurn", Translated({0, 1.001, 0, -1, 0, 0, 0, 0, 1}, 0, 0, 0), {}, false},
      {"FlattenedInAContext", Translated({0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, 0, 0), Frame(), false},
      {"TiltedWithinTheTolerance", Translated(tilted, 1, 2, 3), {}, true},
      {"AtTheLimit", Translated(kQuarterTurn, 1e12, 0, -1e12), {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = SetPosition(DownTube(), c.position, c.context);
    // Refused and accepted placements both return S_OK, so a client has to look at the status and
    // the error list.
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result(), (ordered_json{{"status_set_position", c.accepted}}));
    const ordered_json diagnostic = run.Diagnostic();
    if (c.accepted) {
      EXPECT_FALSE(diagnostic.contains("errorList")) << run.output.ToJSON();
      // Compared with a tolerance because the wanted position is turned into one relative to the
      // frame and composed again on reading.
      expectNear(AbsoluteNow(DownTube()), c.position);
      continue;
    }
    ASSERT_TRUE(diagnostic.contains("errorList")) << run.output.ToJSON();
    // One reason only, even where a matrix breaks several rules at once, as the flattened one
    // does.
    ASSERT_EQ(diagnostic["errorList"].size(), 1u);
    EXPECT_EQ(diagnostic["errorList"][0]["msgId"], "InvalidPosition");
    // Where it stood is still readable and beneath it can still be placed.
    ASSERT_EQ(GetPosition(DownTube(), Frame()).Result(), (ordered_json{{"status_get_position", true}}));
  }
  // Only the last accepted placement reaches the store.
  Save();
  // The frame's matrix is the identity in the example, so its x offset and the tube's add up to
  // the absolute x. The allowed 1e3 is the same relative 1e-9 as above.
  EXPECT_NEAR(StoredPosition(downTube_)[9] + frameStored[9], 1e12, 1e3);
  EXPECT_EQ(StoredPosition(ExampleProductStore::kFrameInstanceId), frameStored);
}

}  // namespace
}  // namespace orrinengtest
