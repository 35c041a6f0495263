// The open filter of engineering models, through the session's open command:
// components of another CAD system refuse an open for edit, an open for
// visualization asks nothing, and "ORRIN_NO_VORNIX_FILTER" turns the filter off.
#include "OrrinEngTestSupport.h"
#include "QOREnvironment.h"

namespace orrinengtest {
namespace {

constexpr int kReference = 0;
constexpr int kRepReference = 2;

class OrrinEngOpenFilter : public EngTest {
 protected:
  // The physical id of a stored component, by display name and kind.
  std::string Id(const char* displayName, int kind) const {
    return StoreReader(StorePath()).IdOf(displayName, kind);
  }

  void MarkForeign(const std::string& physicalId) {
    ChangeStore(StorePath(),
                [&](QORPLMStore& store) { orrinengtest::MarkForeign(store, physicalId, "VX:1"); });
  }

  static size_t IdentifierQueries() {
    return QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::CADIdentifierQuery).size();
  }

  int RootCount() {
    const CommandRun run =
        RunSession("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}});
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    return run.HasResult() && run.Result()["status_isopened"] == true ? 1 : 0;
  }
};

const char* const kRefusal =
    R"([{"severity":0,"msgId":"VornixNotSupported","msgNLS":"The Vornix component are not supported in edit mode"}])";

TEST_F(OrrinEngOpenFilter, EditOpenIsRefusedAtTheFirstForeignComponent) {
  // The example's root has the instances Frame.1 (Frame assembly), Front and
  // Rear wheel (Wheel assembly, twice). The filter asks the root, then the
  // direct child references in instance order, then the representations of
  // the whole structure: Tube shape twice, then Rim and Spoke shape per wheel.
  const struct {
    const char* name;
    const char* foreign;  // display name; null for none
    int kind;
    bool accepted;
    size_t queries;
  } rows[] = {
      {"nothing foreign", nullptr, 0, true, 1 + 3 + 6},
      {"root itself", "Bicycle", kReference, false, 1},
      {"first child", "Frame assembly", kReference, false, 2},
      {"child instanced twice", "Wheel assembly", kReference, false, 3},
      {"representation deep down", "Spoke shape", kRepReference, false, 1 + 3 + 4},
      // Deeper references are not asked: they show through their representations.
      {"grandchild reference", "Spoke", kReference, true, 1 + 3 + 6},
  };
  LoadLibraries();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EndSession();
    FreshStore();
    if (row.foreign) MarkForeign(Id(row.foreign, row.kind));
    Connect();
    QORPLMEngTestHooks::Reset();
    QORPLMEngTestHooks::SetRecording(true);
    const CommandRun run = Open(ExampleProductStore::kRootId, true);
    QORPLMEngTestHooks::SetRecording(false);
    EXPECT_EQ(IdentifierQueries(), row.queries);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    if (row.accepted) {
      EXPECT_EQ(run.Result()["status_open"], true);
      EXPECT_FALSE(run.Diagnostic().contains("errorList"));
      EXPECT_EQ(RootCount(), 1);
    } else {
      // Refused with the reason recorded: done, the model not kept.
      EXPECT_EQ(run.Result().dump(), R"({"status_open":false,"status_isOpened":false})");
      EXPECT_EQ(run.Diagnostic()["status_operation"], "success");
      EXPECT_EQ(run.Diagnostic()["errorList"].dump(), kRefusal);
      EXPECT_EQ(RootCount(), 0);
    }
  }
}

TEST_F(OrrinEngOpenFilter, RefusalWithoutCollectorFailsTheOpen) {
  MarkForeign(ExampleProductStore::kWheelId);
  LoadLibraries();
  Connect();
  const CommandRun run = Open(ExampleProductStore::kRootId, true, 1);  // version 1: no error collector
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_FALSE(run.HasResult());
  EXPECT_EQ(run.Diagnostic().dump(), R"({"status_operation":"failure","bSkipVMUpdate":false})");
  EXPECT_EQ(RootCount(), 0);
}

TEST_F(OrrinEngOpenFilter, VisualizationOpenAsksNoIdentifier) {
  MarkForeign(ExampleProductStore::kRootId);
  MarkForeign(ExampleProductStore::kWheelId);
  LoadLibraries();
  Connect();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = Open(ExampleProductStore::kRootId, false);
  EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result()["status_open"], true);
  EXPECT_EQ(IdentifierQueries(), 0u);
  EXPECT_EQ(RootCount(), 1);
}

// The variable is read once, by the first filter that runs in the process:
// each test sets it (or not) before loading the library.
TEST_F(OrrinEngOpenFilter, NoVornixFilterWithAnEmptyValueAcceptsEverything) {
  ASSERT_EQ(QORSetEnv("ORRIN_NO_VORNIX_FILTER", ""), S_OK);
  MarkForeign(ExampleProductStore::kRootId);
  LoadLibraries();
  Connect();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = Open(ExampleProductStore::kRootId, true);
  EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result()["status_open"], true);
  EXPECT_EQ(IdentifierQueries(), 0u);
}

TEST_F(OrrinEngOpenFilter, NoVornixFilterIsReadOnceWhenTheFirstFilterRuns) {
  MarkForeign(ExampleProductStore::kFrameId);
  LoadLibraries();
  Connect();
  // Not defined at the first open: the foreign frame refuses it.
  ASSERT_EQ(Open(ExampleProductStore::kRootId, true).Result()["status_open"], false);
  // Defined later: the flag kept its first reading.
  ASSERT_EQ(QORSetEnv("ORRIN_NO_VORNIX_FILTER", "1"), S_OK);
  const CommandRun run = Open(ExampleProductStore::kRootId, true);
  EXPECT_EQ(run.Result()["status_open"], false) << run.output.ToJSON();
  EXPECT_EQ(run.Diagnostic()["errorList"].dump(), kRefusal);
}

}  // namespace
}  // namespace orrinengtest
