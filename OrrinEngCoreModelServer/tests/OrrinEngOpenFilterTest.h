// The fixture of the open filter's tests: the example store with components
// marked as another CAD system's, and the filter's questions counted.
#pragma once

#include <string>

#include "OrrinEngTestSupport.h"

namespace orrinengtest {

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

}  // namespace orrinengtest
