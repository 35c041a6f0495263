// The open filter of engineering models, through the session's open command:
// components of another CAD system refuse an open for edit, and an open for
// visualization asks nothing. "ORRIN_NO_VORNIX_FILTER", read once per
// process, has programs of its own (OrrinEngNoVornixFilterTest.cpp).
#include "OrrinEngOpenFilterTest.h"

namespace orrinengtest {
namespace {

TEST_F(OrrinEngOpenFilter, EditOpenIsRefusedAtTheFirstForeignComponent) {
  // The example's root has the instances Frame.1 (Frame assembly), Front and
  // Rear wheel (Wheel assembly, twice). The filter asks the root, then the
  // direct child references in instance order, then the representations of
  // the whole structure, each once however many paths reach it: Tube shape
  // (twice in the frame), then Rim and Spoke shape (in each wheel).
  const struct {
    const char* name;
    const char* foreign;  // display name; null for none
    int kind;
    bool accepted;
    size_t queries;
  } rows[] = {
      {"nothing foreign", nullptr, 0, true, 1 + 3 + 3},
      {"root itself", "Bicycle", kReference, false, 1},
      {"first child", "Frame assembly", kReference, false, 2},
      {"child instanced twice", "Wheel assembly", kReference, false, 3},
      {"representation deep down", "Spoke shape", kRepReference, false, 1 + 3 + 3},
      // Deeper references are not asked: they show through their representations.
      {"grandchild reference", "Spoke", kReference, true, 1 + 3 + 3},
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

}  // namespace
}  // namespace orrinengtest
