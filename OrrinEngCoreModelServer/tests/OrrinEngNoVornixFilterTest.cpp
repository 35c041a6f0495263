// "ORRIN_NO_VORNIX_FILTER" is read once, by the first filter that runs in
// the process: each case is a program of its own (ORRIN_NO_VORNIX_CASE picks
// it), which sets the variable (or not) before loading the library.
#include "OrrinEngOpenFilterTest.h"
#include "QOREnvironment.h"

namespace orrinengtest {
namespace {

#if ORRIN_NO_VORNIX_CASE == 1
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

#else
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
#endif

}  // namespace
}  // namespace orrinengtest
