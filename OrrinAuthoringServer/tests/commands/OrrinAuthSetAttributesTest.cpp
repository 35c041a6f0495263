// Attributes of engineering versions and instances written through the
// authoring command on the example model, saved and read back.
#include "OrrinAuthTestSupport.h"

namespace orrinauthtest {
namespace {

class OrrinAuthAttributes : public AuthTest {
 protected:
  CommandRun SetAttributes(const std::vector<IdPath>& selections, const std::string& attributes) {
    Ovn::Parameters in;
    WriteSelections(in, "selections", selections);
    in.WriteString("attributes", attributes);
    return RunAuth("OrrinAuthSetAttributes", in);
  }

  // A failed call ends the cycle before the output step: no "result_output".
  static void ExpectStatus(const CommandRun& run, bool status) {
    if (!status) {
      EXPECT_FALSE(run.HasResult()) << run.output.ToJSON();
      return;
    }
    EXPECT_EQ(run.Result(), (ordered_json{{"status_set_attributes", true}})) << run.output.ToJSON();
  }

  std::string Attribute(const std::string& id, const char* name) const {
    return StoreReader(StorePath()).Attribute(id, name);
  }
};

TEST_F(OrrinAuthAttributes, WritesVersionAndInstanceAttributesAndSynchronisesTheRoot) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run =
      SetAttributes({FrontWheel()},
                    R"({"engineeringVersion": {"V_Name": "Wheel 700C", "V_usage": "Road", "tags": ["a", "b"]},
          "engineeringInstance": {"V_Name": "Front"}})");
  EXPECT_EQ(run.hr, S_OK);
  ExpectStatus(run, true);
  EXPECT_EQ(Synchronizations(), std::vector<std::string>{ExampleProductStore::kRootId});
  Save();
  EXPECT_EQ(Attribute(ExampleProductStore::kWheelId, "V_Name"), "Wheel 700C");
  EXPECT_EQ(Attribute(ExampleProductStore::kWheelId, "V_usage"), "Road");
  EXPECT_EQ(Attribute(frontWheel_, "V_Name"), "Front");
}

// Attributes written, then a synchronisation of the root that fails: the
// command answers the failure and gives every attribute back its value, in
// the session (a read through the attribute command) and in what the next
// save stores.
TEST_F(OrrinAuthAttributes, AWriteWhoseSynchronisationFailsGivesTheValuesBack) {
  OpenExample();
  Save();
  const std::string name = Attribute(ExampleProductStore::kWheelId, "V_Name");
  const std::string front = Attribute(frontWheel_, "V_Name");
  QORPLMEngTestHooks::FailOccurrenceSynchronization(E_OUTOFMEMORY);
  CommandRun run = SetAttributes({FrontWheel()}, R"({"engineeringVersion": {"V_Name": "Wheel 700C"},
          "engineeringInstance": {"V_Name": "Front"}})");
  QORPLMEngTestHooks::FailOccurrenceSynchronization(S_OK);
  EXPECT_EQ(run.hr, E_OUTOFMEMORY) << run.output.ToJSON();
  ExpectStatus(run, false);
  // Nothing is left to save, and the store keeps the values it had.
  run = RunSession("OrrinSessionIsModified");
  EXPECT_EQ(run.Result()["status_isModified"], false) << run.output.ToJSON();
  Save();
  EXPECT_EQ(Attribute(ExampleProductStore::kWheelId, "V_Name"), name);
  EXPECT_EQ(Attribute(frontWheel_, "V_Name"), front);

  // With the synchronisation back, the same write is made.
  ExpectStatus(SetAttributes({FrontWheel()}, R"({"engineeringInstance": {"V_Name": "Front"}})"), true);
  Save();
  EXPECT_EQ(Attribute(frontWheel_, "V_Name"), "Front");
}

TEST_F(OrrinAuthAttributes, InstanceAttributesAloneLeaveTheReferenceUncheckedAndUntouched) {
  // The wheel reference may not be edited; its instance may.
  ChangeStore([](QORPLMStore& store) { SetEditable(store, ExampleProductStore::kWheelId, false); });
  OpenExample();
  const CommandRun run = SetAttributes({RearWheel()}, R"({"engineeringInstance": {"V_Name": "Rear"}})");
  ExpectStatus(run, true);
  Save();
  EXPECT_EQ(Attribute(rearWheel_, "V_Name"), "Rear");
  EXPECT_EQ(Attribute(ExampleProductStore::kWheelId, "V_Name"), "");
}

TEST_F(OrrinAuthAttributes, ARefusedSelectionDoesNotStopTheNextOne) {
  ChangeStore([&](QORPLMStore& store) { SetEditable(store, ExampleProductStore::kWheelId, false); });
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run =
      SetAttributes({FrontWheel(), TopTube()}, R"({"engineeringVersion": {"V_usage": "Changed"},
                                                    "engineeringInstance": {"V_Name": "Changed"}})");
  EXPECT_EQ(run.hr, S_OK);
  ExpectStatus(run, true);
  EXPECT_EQ(Synchronizations().size(), 1u);
  Save();
  // The wheel failed on its version, so its instance was not written either.
  EXPECT_EQ(Attribute(ExampleProductStore::kWheelId, "V_usage"), "");
  EXPECT_EQ(Attribute(frontWheel_, "V_Name"), "");
  EXPECT_EQ(Attribute(ExampleProductStore::kTubeId, "V_usage"), "Changed");
  EXPECT_EQ(Attribute(topTube_, "V_Name"), "Changed");
}

TEST_F(OrrinAuthAttributes, OutcomesOfTheWholeCall) {
  ChangeStore([&](QORPLMStore& store) { SetEditable(store, ExampleProductStore::kWheelId, false); });
  OpenExample();
  const struct {
    const char* name;
    std::vector<IdPath> selections;
    const char* attributes;
    bool status;
    size_t synchronizations;
  } cases[] = {
      {"no selection", {}, R"({"engineeringVersion": {"V_Name": "X"}})", false, 0},
      {"neither key: nothing written, still done", {TopTube()}, R"({"other": {"V_Name": "X"}})", true, 1},
      {"an empty text writes nothing", {TopTube()}, "", true, 1},
      {"every selection refused", {FrontWheel()}, R"({"engineeringVersion": {"V_Name": "X"}})", false, 0},
      // The root occurrence shows no instance.
      {"no instance at the root", {Root()}, R"({"engineeringInstance": {"V_Name": "X"}})", false, 0},
      {"not JSON", {TopTube()}, "engineeringVersion", false, 0},
      // A value the attribute cannot take is not written; the path still counts.
      {"a refused value", {TopTube()}, R"({"engineeringInstance": {"V_Name": 3}})", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QORPLMEngTestHooks::Reset();
    QORPLMEngTestHooks::SetRecording(true);
    Ovn::Parameters in;
    // An empty vector is written as an empty array.
    WriteSelections(in, "selections", c.selections);
    in.WriteString("attributes", c.attributes);
    const CommandRun run = RunAuth("OrrinAuthSetAttributes", in);
    EXPECT_EQ(run.hr, c.status ? S_OK : E_FAIL);
    EXPECT_EQ(run.Status(), c.status ? "success" : "failure");
    ExpectStatus(run, c.status);
    EXPECT_EQ(Synchronizations().size(), c.synchronizations);
  }
  Save();
  EXPECT_EQ(Attribute(topTube_, "V_Name"), "");
  EXPECT_EQ(Attribute(ExampleProductStore::kTubeId, "V_Name"), "Tube 28mm");
}

TEST_F(OrrinAuthAttributes, RepresentationOccurrencesCarryTheShapesAttributes) {
  OpenExample();
  const StoreReader reader(StorePath());
  const std::string shapeInstance =
      reader
          .Column("SELECT physical_id FROM component WHERE owner = ?1 AND kind = 3",
                  {ExampleProductStore::kTubeId})
          .front();
  IdPath shape = TopTube();
  shape.push_back(shapeInstance);
  const CommandRun run = SetAttributes({shape}, R"({"engineeringVersion": {"V_nature": "Definition"},
                                                    "engineeringInstance": {"V_Name": "Shown"}})");
  ExpectStatus(run, true);
  Save();
  EXPECT_EQ(Attribute(ExampleProductStore::kTubeShapeId, "V_nature"), "Definition");
  EXPECT_EQ(Attribute(shapeInstance, "V_Name"), "Shown");
}

TEST_F(OrrinAuthAttributes, InputRules) {
  OpenExample();
  const IdPath nowhere{ExampleProductStore::kRootId, "0123456789ABCDEF0123456789ABCDEF"};
  Ovn::Parameters noAttributes;
  WriteSelections(noAttributes, "selections", {TopTube()});
  Ovn::Parameters pathless;
  WriteSelections(pathless, "selections", {nowhere, TopTube()});
  pathless.WriteString("attributes", R"({"engineeringInstance": {"V_Name": "X"}})");
  Ovn::Parameters noSelections;
  noSelections.WriteString("attributes", R"({"engineeringInstance": {"V_Name": "X"}})");
  for (const Ovn::Parameters* in : {&noAttributes, &pathless, &noSelections}) {
    const CommandRun run = RunAuth("OrrinAuthSetAttributes", *in);
    EXPECT_TRUE(FAILED(run.hr)) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_FALSE(run.HasResult());
  }
  Save();
  EXPECT_EQ(Attribute(topTube_, "V_Name"), "");
}

}  // namespace
}  // namespace orrinauthtest
