// Replacement of instances through the authoring command on the example
// model: pairwise, by one replacer, replace-all, replacers loaded by id, and
// the replace errors the client sees; saved and read back from the store.
#include "OrrinAuthTestSupport.h"
#include "QORPLMStoreSeed.h"
#include "QORPLMStructureTestHooks.h"

namespace orrinauthtest {
namespace {

constexpr const char* kUnknownId = "0123456789ABCDEF0123456789ABCDEF";

std::string ReplaceError(int number) { return "QORAuthErrorPopup/LP_ERR_" + std::to_string(number) + "/1"; }

class OrrinAuthReplaceCommand : public AuthTest {
 protected:
  struct Input {
    std::vector<IdPath> replacees;
    std::vector<IdPath> replacers;  // written even when empty
    const std::vector<std::string>* load = nullptr;
    const bool* replaceAll = nullptr;
  };

  CommandRun Replace(const Input& input) {
    Ovn::Parameters in;
    if (!input.replacees.empty()) WriteSelections(in, "replacees", input.replacees);
    WriteSelections(in, "replacers", input.replacers);
    if (input.load) {
      std::vector<QORUnicodeString> ids(input.load->begin(), input.load->end());
      in.WriteStringArray("loadReplacers", ids);
    }
    if (input.replaceAll) in.WriteBool("replaceAllOption", *input.replaceAll);
    return RunAuth("OrrinAuthReplace", in);
  }

  // Recorded errors make the work S_FALSE: the cycle goes on to the output.
  static void ExpectReplaced(const CommandRun& run, bool replaced) {
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "success");
    EXPECT_EQ(run.Result(), (ordered_json{{"status_replace", replaced}}));
  }

  std::vector<std::string> TargetsUnder(const std::string& owner) const {
    return StoreReader(StorePath()).TargetsUnder(owner);
  }

  // A new reference in the store, not loaded by the example model.
  std::string AddSaddle() {
    const QORPLMComponentRow saddle = QORPLMStoreSeed::Reference("Saddle");
    ChangeStore([&](QORPLMStore& store) {
      QORPLMSaveBatch batch;
      batch.created.push_back(saddle);
      std::vector<QORPLMRefusal> refused;
      ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
    });
    return saddle.physicalId.ToString();
  }

  const std::string frame_ = ExampleProductStore::kFrameId;
  const std::string wheel_ = ExampleProductStore::kWheelId;
  const std::string tube_ = ExampleProductStore::kTubeId;
  const std::string rimRef_ = ExampleProductStore::kRimId;
};

TEST_F(OrrinAuthReplaceCommand, PairsAreReplacedAtOnceInPlaceAndTheRootSynchronised) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = Replace({{FrontWheel(), RearWheel()}, {TopTube(), FrontRim()}});
  ExpectReplaced(run, true);
  EXPECT_EQ(run.Diagnostic(), (ordered_json{{"status_operation", "success"}, {"bSkipVMUpdate", false}}));
  EXPECT_EQ(Synchronizations(), std::vector<std::string>{ExampleProductStore::kRootId});
  Save();
  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.Deleted(frontWheel_), "1");
  EXPECT_EQ(reader.Deleted(rearWheel_), "1");
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, tube_, rimRef_}));
  // The new instances keep the names and positions of those they replace.
  EXPECT_EQ(
      reader.Rows("SELECT display_name, pos9 FROM component WHERE owner = ?1 AND target = ?2 AND deleted = 0",
                  {ExampleProductStore::kRootId, tube_}),
      (std::vector<std::vector<std::string>>{{"Front wheel", "600.0"}}));
}

TEST_F(OrrinAuthReplaceCommand, OneReplacerReplacesEveryReplacee) {
  OpenExample();
  const CommandRun run = Replace({{FrontWheel(), RearWheel()}, {FrontRim()}});
  ExpectReplaced(run, true);
  Save();
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, rimRef_, rimRef_}));
}

TEST_F(OrrinAuthReplaceCommand, ReplaceAllReplacesEveryInstanceOfTheReferenceUnderTheRoot) {
  // Two more tubes under the root: four tube instances in all.
  ChangeStore([](QORPLMStore& store) {
    qortest::AddStoredInstances(store, ExampleProductStore::kUser, ExampleProductStore::kRootId,
                                ExampleProductStore::kTubeId, {{4, "Spare tube"}, {5, "Other tube"}});
  });
  OpenExample();
  const bool all = true;
  const CommandRun run = Replace({{TopTube()}, {FrontRim()}, nullptr, &all});
  ExpectReplaced(run, true);
  Save();
  EXPECT_EQ(TargetsUnder(frame_), (std::vector<std::string>{rimRef_, rimRef_}));
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId),
            (std::vector<std::string>{frame_, wheel_, wheel_, rimRef_, rimRef_}));
  EXPECT_EQ(StoreReader(StorePath())
                .Column("SELECT count(*) FROM component WHERE target = ?1 AND deleted = 0", {tube_}),
            std::vector<std::string>{"0"});
}

// Replacing one instance at a time looks at as many children among 42
// siblings as among 10: the synchronisation after each follows what changed.
TEST_F(OrrinAuthReplaceCommand, ReplacingOneInstanceAtATimeLooksAtAsManyChildrenAmongManySiblings) {
  constexpr int kReplaced = 3;
  int64_t looked[2] = {};
  const int added[] = {8, 32};  // tubes under the root, beside the frame and two wheels
  int64_t order = 10;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ChangeStore([&](QORPLMStore& store) {
      std::vector<std::pair<int64_t, std::string>> tubes;
      for (int i = 0; i < added[round]; ++i, ++order)
        tubes.emplace_back(order, "Tube " + std::to_string(order));
      qortest::AddStoredInstances(store, ExampleProductStore::kUser, ExampleProductStore::kRootId, tube_,
                                  tubes);
    });
    const std::vector<std::string> tubes =
        StoreReader(StorePath())
            .Column("SELECT physical_id FROM component WHERE owner = ?1 AND target = ?2 AND deleted = 0",
                    {ExampleProductStore::kRootId, tube_});
    ASSERT_GE(tubes.size(), static_cast<size_t>(kReplaced + 1));
    OpenExample();
    // Shown, as a client shows it: the scene keeps the root occurrence from
    // one command to the next (else each command makes and unfolds one).
    ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
    // The first resolution under the root after the open indexes its children once.
    ExpectReplaced(Replace({{{ExampleProductStore::kRootId, tubes[0]}}, {FrontRim()}}), true);
    QORPLMStructureTestHooks::Reset();
    for (int i = 1; i <= kReplaced; ++i)
      ExpectReplaced(Replace({{{ExampleProductStore::kRootId, tubes[i]}}, {FrontRim()}}), true);
    looked[round] = QORPLMStructureTestHooks::ChildrenVisited();
    Save();
    EXPECT_EQ(StoreReader(StorePath())
                  .Column("SELECT count(*) FROM component WHERE owner = ?1 AND target = ?2 AND deleted = 0",
                          {ExampleProductStore::kRootId, tube_}),
              std::vector<std::string>{std::to_string(tubes.size() - kReplaced - 1)});
    EXPECT_EQ(RunSession("OrrinSessionRemoveModelFromScene").hr, S_OK);
    EXPECT_EQ(RunSession("OrrinSessionClose").hr, S_OK);
    EXPECT_EQ(RunSession("OrrinSessionDisconnect").hr, S_OK);
  }
  EXPECT_GT(looked[0], 0);
  EXPECT_EQ(looked[1], looked[0]);
}

TEST_F(OrrinAuthReplaceCommand, ReplaceErrorsComeBackAsAFailedReplaceWithNothingChanged) {
  OpenExample();
  const bool all = true;
  const std::vector<std::string> none;
  const std::vector<std::string> unknown{kUnknownId};
  const struct {
    const char* name;
    Input input;
    std::vector<std::string> errors;
  } cases[] = {
      {"three replacees, two replacers",
       {{FrontWheel(), RearWheel(), TopTube()}, {TopTube(), FrontRim()}},
       {ReplaceError(51)}},
      {"replace-all with two replacees",
       {{FrontWheel(), RearWheel()}, {FrontRim()}, nullptr, &all},
       {ReplaceError(53)}},
      {"no replacer at all", {{FrontWheel()}, {}, &none}, {ReplaceError(49), ReplaceError(51)}},
      {"a replacer id that names nothing",
       {{FrontWheel()}, {}, &unknown},
       {ReplaceError(50), ReplaceError(49), ReplaceError(51)}},
      {"no replacee", {{}, {FrontRim()}}, {ReplaceError(51)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = Replace(c.input);
    ExpectReplaced(run, false);
    EXPECT_EQ(Errors(run), c.errors);
  }
  Save();
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, wheel_, wheel_}));
}

TEST_F(OrrinAuthReplaceCommand, AReplacerNotInTheSessionIsLoadedBesideTheModel) {
  const std::string saddle = AddSaddle();
  OpenExample();
  const std::vector<std::string> load{saddle};
  const CommandRun run = Replace({{RearWheel()}, {}, &load});
  ExpectReplaced(run, true);
  // The example model stays open.
  const CommandRun opened =
      RunSession("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}});
  EXPECT_EQ(opened.Result()["status_isopened"], true);
  Save();
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, wheel_, saddle}));
}

// A replace whose replacer was loaded beside the model for edit (it shares
// the model's tube, whose shape the session shows for visualization only)
// and that then fails (the root's synchronisation fails) takes the
// replacement out and gives the model's shape its mode back; the store keeps
// the replacee. Done without the fault, the replacement keeps the mode its
// load gave.
TEST_F(OrrinAuthReplaceCommand, AReplaceThatFailsGivesTheModelTheLoadModesItsLoadChanged) {
  std::string kit;
  ChangeStore([&kit](QORPLMStore& store) {
    QORPLMPhysicalId tubeId;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kTubeId, tubeId), S_OK);
    QORPLMComponentRow tube;
    ASSERT_EQ(store.ReadComponent(tubeId, tube), S_OK);
    QORPLMSaveBatch batch;
    batch.created.push_back(QORPLMStoreSeed::Reference("Kit"));
    batch.created.push_back(QORPLMStoreSeed::Instance(batch.created.back(), tube, 1, "Kit tube"));
    kit = batch.created.front().physicalId.ToString();
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
  });
  OpenExample();
  std::string error;
  const BrelLoadedLibrary* engineering = loader_.Load("OrrinEngCoreModelServer", error);
  ASSERT_NE(engineering, nullptr) << error;
  Ovn::Parameters toVisu;
  toVisu.WriteString("targetmode", "VisuMode");
  toVisu.WriteString("componentId", ExampleProductStore::kTubeShapeId);
  ASSERT_EQ(Run(engineering, "OrrinEngChangeLoadMode", toVisu).hr, S_OK);
  const auto sessionMode = [&] {
    Ovn::Parameters in;
    in.WriteStringArray("componentIds", {QORUnicodeString(ExampleProductStore::kTubeShapeId)});
    const CommandRun run = Run(engineering, "OrrinEngGetLoadMode", in);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    return run.Result()["loadMode"].dump();
  };
  ASSERT_EQ(sessionMode(), R"(["VisuMode"])");
  const std::vector<std::string> load{kit};

  QORPLMEngTestHooks::FailOccurrenceSynchronization(E_FAIL);
  const CommandRun failed = Replace({{RearWheel()}, {}, &load});
  QORPLMEngTestHooks::FailOccurrenceSynchronization(S_OK);
  EXPECT_TRUE(FAILED(failed.hr)) << failed.output.ToJSON();
  EXPECT_EQ(failed.Status(), "failure");
  EXPECT_EQ(sessionMode(), R"(["VisuMode"])");
  Save();
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, wheel_, wheel_}));

  ExpectReplaced(Replace({{RearWheel()}, {}, &load}), true);
  EXPECT_NE(sessionMode(), R"(["VisuMode"])");  // shared: the load for edit switched it
  Save();
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, wheel_, kit}));
}

TEST_F(OrrinAuthReplaceCommand, AReplacerIdOfTheSessionIsUsedWithoutLoading) {
  OpenExample();
  // A representation reference is found in the session; a product instance
  // is not replaced by one, which the platform's replacement reports.
  const std::vector<std::string> load{ExampleProductStore::kRimShapeId};
  CommandRun run = Replace({{RearWheel()}, {}, &load});
  ExpectReplaced(run, false);
  EXPECT_EQ(Errors(run), std::vector<std::string>{"QORAuthGenericReplace/ReplaceNotSupported/1"});

  const std::vector<std::string> loadRim{ExampleProductStore::kRimId};
  run = Replace({{RearWheel()}, {}, &loadRim});
  ExpectReplaced(run, true);
  Save();
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, wheel_, rimRef_}));
}

TEST_F(OrrinAuthReplaceCommand, ReplaceesThatCannotBeEditedAreListed) {
  ChangeStore([](QORPLMStore& store) { SetEditable(store, ExampleProductStore::kRootId, false); });
  OpenExample();
  const CommandRun run = Replace({{FrontWheel(), RearWheel()}, {FrontRim()}});
  ExpectReplaced(run, false);
  EXPECT_EQ(Errors(run), (std::vector<std::string>{"QORAuthGenericReplace/NotEditable/1",
                                                   "QORAuthGenericReplace/NotEditable/1"}));
  // Listed last first.
  EXPECT_EQ(run.Diagnostic()["errorList"][0]["msgNLS"], "Rear wheel is not editable.");
  Save();
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, wheel_, wheel_}));
}

TEST_F(OrrinAuthReplaceCommand, ReplacersThatMayBeInstantiatedOnceAreRefused) {
  ChangeStore([](QORPLMStore& store) {
    QORPLMPhysicalId rimId;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kRimId, rimId), S_OK);
    QORPLMComponentRow rim;
    ASSERT_EQ(store.ReadComponent(rimId, rim), S_OK);
    rim.onceInstantiable = true;
    QORPLMSaveBatch batch;
    batch.modified.push_back(rim);
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
  });
  OpenExample();
  const CommandRun run = Replace({{RearWheel()}, {FrontRim()}});
  // Refused without a record: the work fails and no result is written.
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.HasResult());
}

TEST_F(OrrinAuthReplaceCommand, InputRules) {
  OpenExample();
  const IdPath nowhere{ExampleProductStore::kRootId, kUnknownId};
  const bool off = false;
  const struct {
    const char* name;
    Input input;
    bool passes;
  } cases[] = {
      {"no replacer object and no ids to load", {{FrontWheel()}, {}}, false},
      {"a replacee without path", {{nowhere, FrontWheel()}, {FrontRim()}}, false},
      {"replace-all off", {{FrontWheel()}, {FrontRim()}, nullptr, &off}, true},
      // A replacer without path is left out; the other one serves.
      {"a replacer without path", {{RearWheel()}, {nowhere, TopTube()}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = Replace(c.input);
    EXPECT_EQ(SUCCEEDED(run.hr), c.passes) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), c.passes ? "success" : "failure");
    EXPECT_EQ(run.HasResult(), c.passes);
  }
  Save();
  EXPECT_EQ(TargetsUnder(ExampleProductStore::kRootId), (std::vector<std::string>{frame_, rimRef_, tube_}));
}

}  // namespace
}  // namespace orrinauthtest
