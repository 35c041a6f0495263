// Reorder of the children of a product through OrrinEngReorder on the
// example model; the new order is checked in the session's occurrences, then
// saved and read back from the store file through a connection of its own.
#include "OrrinEngReorderServices.h"
#include "OrrinEngStructureTestSupport.h"
#include "QORIPLMNavReference.h"
#include "QORPLMStoreSeed.h"
#include "QORPLMStructureTestHooks.h"

namespace orrinengtest {
namespace {

class OrrinEngReorder : public StructureTest {
 protected:
  void TearDown() override {
    QORPLMEngTestHooks::Reset();
    QORPLMStructureTestHooks::Reset();
    StructureTest::TearDown();
  }

  // Gives the tube a second shape, shown after the first; its representation
  // instance's id.
  std::string AddSecondTubeShape() {
    std::string secondShape;
    ChangeStore(StorePath(), [&](QORPLMStore& store) {
      QORPLMPhysicalId tubeId;
      ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kTubeId, tubeId), S_OK);
      QORPLMComponentRow tube;
      ASSERT_EQ(store.ReadComponent(tubeId, tube), S_OK);
      const QORPLMComponentRow shape = QORPLMStoreSeed::RepReference(tube, "Tube shape B");
      const QORPLMComponentRow shown = QORPLMStoreSeed::RepInstance(tube, shape, 2);
      secondShape = shown.physicalId.ToString();
      QORPLMSaveBatch batch;
      batch.created = {shape, shown};
      std::vector<QORPLMRefusal> refused;
      ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
    });
    return secondShape;
  }

  // The object ids of an occurrence's representation occurrences, in order.
  static std::vector<std::string> RepIds(QORIPLMNavOccurrence* occurrence) {
    std::vector<std::string> ids;
    for (const QORIPLMNavRepOccurrence_var& rep : Reps(occurrence)) ids.push_back(ObjectId(rep.get()));
    return ids;
  }

  // OrrinEngReorder of the owner's children; a null request leaves "param_input" out.
  CommandRun Reorder(const IdPath& owner, const ordered_json& request) {
    Ovn::Parameters in;
    WriteSelection(in, "owner", owner);
    if (!request.is_null()) in.WriteString("param_input", request.dump());
    return RunEng("OrrinEngReorder", in);
  }

  static ordered_json Manual(const std::vector<int>& positions) {
    return {{"method", "manual"}, {"methodArgs", {{"positions", positions}}}};
  }

  // The stored sibling orders of the root's three instances: Frame.1, Front wheel, Rear wheel.
  std::vector<std::string> StoredRootOrders() const {
    return {StoredColumn("sibling_order", Id("Frame.1")), StoredColumn("sibling_order", Id("Front wheel")),
            StoredColumn("sibling_order", Id("Rear wheel"))};
  }

  std::vector<std::string> RootChildren() { return ChildNames(RootOccurrence().get()); }

  const IdPath root_{ExampleProductStore::kRootId};
  const std::vector<std::string> seeded_{"Frame.1", "Front wheel", "Rear wheel"};
};

TEST_F(OrrinEngReorder, ManualPositionsAreZeroBasedPlaces) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = Reorder(root_, Manual({2, 0, 1}));
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Status(), "success");
  EXPECT_EQ(run.Result(), (ordered_json{{"status_reorder", true}}));
  // The engine got 3, 1, 2: Frame.1 goes third, Front wheel first, Rear wheel second.
  EXPECT_EQ(RootChildren(), (std::vector<std::string>{"Front wheel", "Rear wheel", "Frame.1"}));
  EXPECT_EQ(Synchronised(), (std::vector<std::string>{ExampleProductStore::kRootId}));
  Save();
  EXPECT_EQ(StoredRootOrders(), (std::vector<std::string>{"3", "1", "2"}));
}

TEST_F(OrrinEngReorder, AnOrderOnlyInSessionIsNotStoredButSynchronised) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  ordered_json request = Manual({2, 0, 1});
  request["bOnlyInSession"] = true;
  const CommandRun run = Reorder(root_, request);
  EXPECT_EQ(run.Result(), (ordered_json{{"status_reorder", true}}));
  EXPECT_EQ(RootChildren(), (std::vector<std::string>{"Front wheel", "Rear wheel", "Frame.1"}));
  EXPECT_EQ(Synchronised(), (std::vector<std::string>{ExampleProductStore::kRootId}));
  Save();
  EXPECT_EQ(StoredRootOrders(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(StoredColumn("revision", Id("Frame.1")), "1");
}

TEST_F(OrrinEngReorder, ARequestThatGivesNoPlacePerChildChangesNothing) {
  OpenExample();
  const struct {
    const char* name;
    ordered_json request;  // null: no "param_input"; a string: sent as it is
    HRESULT hr;
  } cases[] = {
      {"no request", nullptr, E_FAIL},
      {"not JSON", "{method: manual", E_FAIL},
      {"one position short", Manual({1, 0}), E_FAIL},
      {"one position too many", Manual({1, 0, 2, 3}), E_FAIL},
      {"the largest value", Manual({0, 1, 2147483647}), E_FAIL},
      {"unknown method", {{"method", "byColour"}, {"methodArgs", {{"positions", {2, 0, 1}}}}}, E_FAIL},
      {"no method", {{"methodArgs", {{"positions", {2, 0, 1}}}}}, E_FAIL},
      {"unknown mode", {{"method", "displayName"}, {"methodArgs", {{"mode", "sideways"}}}}, E_FAIL},
      {"attribute the type lacks",
       {{"method", "stringAttribute"}, {"methodArgs", {{"mode", "ascending"}, {"attribute", "V_colour"}}}},
       E_FAIL},
      {"unknown date",
       {{"method", "dateAttribute"}, {"methodArgs", {{"mode", "ascending"}, {"attribute", "V_when"}}}},
       E_FAIL},
      // One place per child, but not each place once: the engine refuses.
      {"a place twice", Manual({0, 0, 1}), E_INVALIDARG},
      {"a place outside", Manual({0, 1, 5}), E_INVALIDARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ovn::Parameters in;
    WriteSelection(in, "owner", root_);
    if (!c.request.is_null())
      in.WriteString("param_input", c.request.is_string() ? c.request.get<std::string>() : c.request.dump());
    const CommandRun run = RunEng("OrrinEngReorder", in);
    EXPECT_EQ(run.hr, c.hr);
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_FALSE(run.HasResult());
    EXPECT_EQ(RootChildren(), seeded_);
  }
  Save();
  EXPECT_EQ(StoredRootOrders(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(OrrinEngReorder, TheOwnerMustDesignateAPath) {
  OpenExample();
  Ovn::Parameters absent;
  absent.WriteString("param_input", Manual({2, 0, 1}).dump());
  Ovn::Parameters unreadable = absent;
  Ovn::Parameters nested;
  nested.WriteString("idPath", ExampleProductStore::kRootId);  // no tree key
  unreadable.WriteObjectPrivate("owner", OvnSelectionObject::_Type, nested);
  Ovn::Parameters nowhere = absent;
  WriteSelection(nowhere, "owner", {"5E55100000000000000000000000FFFF"});
  for (Ovn::Parameters* in : {&absent, &unreadable, &nowhere}) {
    const CommandRun run = RunEng("OrrinEngReorder", *in);
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_FALSE(run.HasResult());
  }
  ASSERT_EQ(unreadable.GetPublishedErrors().size(), 1u);
  EXPECT_EQ(unreadable.GetPublishedErrors().front().str(),
            "Unserialize Error in Parameters::ReadObject() property <owner> type <OvnSelectionObject>");
  EXPECT_EQ(RootChildren(), seeded_);
}

TEST_F(OrrinEngReorder, TheMethodsComputeThePlaces) {
  OpenExample();
  const struct {
    const char* name;
    ordered_json request;
    std::vector<std::string> children;
  } cases[] = {
      {"display name descending",
       {{"method", "displayName"}, {"methodArgs", {{"mode", "descending"}}}},
       {"Rear wheel", "Front wheel", "Frame.1"}},
      {"display name ascending",
       {{"method", "displayName"}, {"methodArgs", {{"mode", "ascending"}}}},
       {"Frame.1", "Front wheel", "Rear wheel"}},
      // Only the frame assembly has a usage: the wheels' empty ones come
      // first, in their current order.
      {"reference attribute ascending",
       {{"method", "stringAttribute"},
        {"methodArgs", {{"mode", "ascending"}, {"attribute", "V_usage"}, {"bOnReference", true}}}},
       {"Front wheel", "Rear wheel", "Frame.1"}},
      {"reference attribute descending",
       {{"method", "stringAttribute"},
        {"methodArgs", {{"mode", "descending"}, {"attribute", "V_usage"}, {"bOnReference", true}}}},
       {"Frame.1", "Front wheel", "Rear wheel"}},
      // The instances carry no name of their own: equal values keep their order.
      {"instance attribute",
       {{"method", "stringAttribute"}, {"methodArgs", {{"mode", "descending"}, {"attribute", "V_Name"}}}},
       {"Frame.1", "Front wheel", "Rear wheel"}},
      {"creation date",
       {{"method", "dateAttribute"}, {"methodArgs", {{"mode", "descending"}, {"attribute", "C_created"}}}},
       {"Frame.1", "Front wheel", "Rear wheel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = Reorder(root_, c.request);
    EXPECT_EQ(run.Result(), (ordered_json{{"status_reorder", true}})) << run.output.ToJSON();
    EXPECT_EQ(RootChildren(), c.children);
  }
  Save();
  EXPECT_EQ(StoredRootOrders(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(OrrinEngReorder, TheTypeChoosesInstancesOrRepresentationInstances) {
  // The tube gets a second shape, shown after the first.
  std::string secondShape;
  ChangeStore(StorePath(), [&](QORPLMStore& store) {
    QORPLMPhysicalId tubeId;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kTubeId, tubeId), S_OK);
    QORPLMComponentRow tube;
    ASSERT_EQ(store.ReadComponent(tubeId, tube), S_OK);
    const QORPLMComponentRow shape = QORPLMStoreSeed::RepReference(tube, "Tube shape B");
    const QORPLMComponentRow shown = QORPLMStoreSeed::RepInstance(tube, shape, 2);
    secondShape = shown.physicalId.ToString();
    QORPLMSaveBatch batch;
    batch.created = {shape, shown};
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
  });
  const std::string firstShape =
      StoreReader(StorePath())
          .Column("SELECT physical_id FROM component WHERE kind = 3 AND target = ?1",
                  {ExampleProductStore::kTubeShapeId})
          .front();
  OpenExample();
  const IdPath frame = PathTo({"Frame.1"});
  const IdPath topTube = PathTo({"Frame.1", "Top tube"});

  // Any type but "repInstance" reorders the instances.
  for (const char* type : {"", "instance", "part"}) {
    SCOPED_TRACE(type);
    ordered_json request = Manual({1, 0});
    request["type"] = type;
    EXPECT_EQ(Reorder(frame, request).Result(), (ordered_json{{"status_reorder", true}}));
  }
  // Three swaps: Down tube first.
  QORIPLMNavOccurrence_var frameOccurrence = Child(RootOccurrence().get(), "Frame.1");
  EXPECT_EQ(ChildNames(frameOccurrence.get()), (std::vector<std::string>{"Down tube", "Top tube"}));

  ordered_json request = Manual({1, 0});
  request["type"] = "repInstance";
  EXPECT_EQ(Reorder(topTube, request).Result(), (ordered_json{{"status_reorder", true}}));
  // The tube has no instances: two positions match none of its children.
  request["type"] = "instance";
  EXPECT_EQ(Reorder(topTube, request).hr, E_FAIL);

  Save();
  EXPECT_EQ(StoredColumn("sibling_order", Id("Down tube")), "1");
  EXPECT_EQ(StoredColumn("sibling_order", Id("Top tube")), "2");
  EXPECT_EQ(StoredColumn("sibling_order", secondShape), "1");
  EXPECT_EQ(StoredColumn("sibling_order", firstShape), "2");
}

// A reorder whose command fails after the children took their new order
// (here the owner's synchronisation fails) is taken out: the session shows
// the children in the order they had, and the next save stores the orders
// they had, for instances and representation instances alike, stored or
// only in the session. A reorder whose note cannot be made (memory out) is
// not made at all.
TEST_F(OrrinEngReorder, AReorderThatFailsLeavesTheOrderAsItWas) {
  const std::string secondShape = AddSecondTubeShape();
  const std::string firstShape =
      StoreReader(StorePath())
          .Column("SELECT physical_id FROM component WHERE kind = 3 AND target = ?1",
                  {ExampleProductStore::kTubeShapeId})
          .front();
  OpenExample();
  const IdPath topTube = PathTo({"Frame.1", "Top tube"});
  const auto tubeReps = [&] {
    return RepIds(Child(Child(RootOccurrence().get(), "Frame.1").get(), "Top tube").get());
  };
  const std::vector<std::string> tubeRepsBefore = tubeReps();
  ASSERT_EQ(tubeRepsBefore.size(), 2u);
  const struct {
    const char* name;
    bool repInstances;
    bool onlyInSession;
    HRESULT syncFault;  // S_OK: none
    int failingNote;    // 0: none
    HRESULT hr;
  } cases[] = {
      {"instances, stored", false, false, E_FAIL, 0, E_FAIL},
      {"instances, only in the session", false, true, E_OUTOFMEMORY, 0, E_OUTOFMEMORY},
      {"representation instances, stored", true, false, E_FAIL, 0, E_FAIL},
      {"representation instances, only in the session", true, true, E_FAIL, 0, E_FAIL},
      // The first note is the in-session order's, the second the first stored order's.
      {"the order cannot be noted", false, true, S_OK, 1, E_OUTOFMEMORY},
      // The session cannot take the order: it is not stored either.
      {"the order cannot be noted, stored", false, false, S_OK, 1, E_OUTOFMEMORY},
      {"a stored order cannot be noted", false, false, S_OK, 2, E_OUTOFMEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ordered_json request = c.repInstances ? Manual({1, 0}) : Manual({2, 0, 1});
    if (c.repInstances) request["type"] = "repInstance";
    if (c.onlyInSession) request["bOnlyInSession"] = true;
    QORPLMEngTestHooks::FailOccurrenceSynchronization(c.syncFault);
    QORPLMStructureTestHooks::FailEditNote(c.failingNote);
    const CommandRun run = Reorder(c.repInstances ? topTube : root_, request);
    QORPLMEngTestHooks::FailOccurrenceSynchronization(S_OK);
    QORPLMStructureTestHooks::FailEditNote(0);
    EXPECT_EQ(run.hr, c.hr) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_EQ(RootChildren(), seeded_);
    EXPECT_EQ(tubeReps(), tubeRepsBefore);
    Save();
    EXPECT_EQ(StoredRootOrders(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(StoredColumn("sibling_order", firstShape), "1");
    EXPECT_EQ(StoredColumn("sibling_order", secondShape), "2");
    for (const char* name : {"Frame.1", "Front wheel", "Rear wheel"})
      EXPECT_EQ(StoredColumn("revision", Id(name)), "1") << name;
  }
  // The same reorders, once nothing fails, are made and stored.
  ASSERT_EQ(Reorder(root_, Manual({2, 0, 1})).hr, S_OK);
  ordered_json request = Manual({1, 0});
  request["type"] = "repInstance";
  ASSERT_EQ(Reorder(topTube, request).hr, S_OK);
  EXPECT_EQ(RootChildren(), (std::vector<std::string>{"Front wheel", "Rear wheel", "Frame.1"}));
  EXPECT_EQ(tubeReps(), (std::vector<std::string>{tubeRepsBefore[1], tubeRepsBefore[0]}));
  Save();
  EXPECT_EQ(StoredRootOrders(), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(StoredColumn("sibling_order", secondShape), "1");
}

TEST_F(OrrinEngReorder, AReferenceOwnerIsReorderedWithoutSynchronisation) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  QORIPLMNavReference_var bicycle;
  ASSERT_TRUE(RootOccurrence());
  ASSERT_EQ(RootOccurrence()->GetReference(*bicycle.put()), S_OK);
  EXPECT_EQ(OrrinEngReorderServices::Reorder(bicycle.get(), QORUnicodeString(Manual({1, 2, 0}).dump())),
            S_OK);
  EXPECT_TRUE(Synchronised().empty());
  EXPECT_EQ(RootChildren(), (std::vector<std::string>{"Rear wheel", "Frame.1", "Front wheel"}));
  EXPECT_EQ(OrrinEngReorderServices::Reorder(static_cast<QORBaseUnknown*>(nullptr), QORUnicodeString("{}")),
            E_FAIL);
  EXPECT_EQ(
      OrrinEngReorderServices::Reorder(static_cast<const QORPathElement*>(nullptr), QORUnicodeString("{}")),
      E_FAIL);
  Save();
  EXPECT_EQ(StoredRootOrders(), (std::vector<std::string>{"2", "3", "1"}));
}

}  // namespace
}  // namespace orrinengtest
