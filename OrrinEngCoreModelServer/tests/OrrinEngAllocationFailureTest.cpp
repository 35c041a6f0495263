// Allocation failures inside the commands, run as brelhost runs them: the
// program's own operator new fails one large allocation of a command at a
// time, from its first to its last. Every run answers one line with a code, the
// host goes on, and the session keeps the open model and its unsaved edits.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "BrelHostRunner.h"
#include "OrrinEngTestSupport.h"
#include "QORPLMStructureTestHooks.h"

namespace {

// Blocks of at least this size are those that may fail: a command's growing
// buffers and answers. (Smaller ones are left alone: the JSON library
// allocates while it destroys a value, where a failure cannot be reported.)
constexpr std::size_t kFailingSize = 4096;

// The allocations of a failing size made so far, and how many more of them
// succeed before one fails (0: none fails).
std::atomic<long> allocations{0};
std::atomic<long> untilFailure{0};
// Set: once one has failed, every later one fails too, as when memory is
// exhausted, until the test turns it off.
std::atomic<bool> exhausted{false};
std::atomic<bool> failing{false};

void* Allocate(std::size_t size) noexcept {
  if (size < kFailingSize) return std::malloc(size ? size : 1);
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (failing.load(std::memory_order_relaxed)) return nullptr;
  long left = untilFailure.load(std::memory_order_relaxed);
  while (left > 0 && !untilFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  if (left == 1) {
    if (exhausted.load(std::memory_order_relaxed)) failing.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  return std::malloc(size ? size : 1);
}

}  // namespace

// Default visibility: the command libraries resolve to these.
#define ORRIN_SEAM __attribute__((visibility("default")))
ORRIN_SEAM void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
ORRIN_SEAM void* operator new[](std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
ORRIN_SEAM void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
ORRIN_SEAM void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
ORRIN_SEAM void operator delete(void* block) noexcept { std::free(block); }
ORRIN_SEAM void operator delete[](void* block) noexcept { std::free(block); }
ORRIN_SEAM void operator delete(void* block, std::size_t) noexcept { std::free(block); }
ORRIN_SEAM void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
ORRIN_SEAM void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
ORRIN_SEAM void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#undef ORRIN_SEAM

namespace orrinengtest {
namespace {

using qortest::IdPath;

// Failure points tried per command: spread over all its allocations.
constexpr long kPoints = 40;

class OrrinEngAllocationFailure : public EngTest {
 protected:
  void TearDown() override {
    untilFailure.store(0);
    exhausted.store(false);
    failing.store(false);
    QORPLMStructureTestHooks::Reset();
    EngTest::TearDown();
  }

  // Runs the request as brelhost does, the n-th allocation from now failing
  // (0: none); the line it printed. The lines go to a file, as brelhost's go
  // to its standard output through a buffer that does not grow.
  std::string RunFailing(const BrelCommandRequest& request, long n) {
    const std::filesystem::path file = StorePath() / "answer.jsonl";
    std::string error;
    HRESULT hr = E_UNEXPECTED;
    {
      std::ofstream out(file, std::ios::trunc);
      untilFailure.store(n);
      hr = runner_.Run(request, out, error);
      untilFailure.store(0);
      failing.store(false);
    }
    EXPECT_EQ(hr, S_OK) << error;
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Runs a script of one line as brelhost does, the n-th allocation from
  // now failing (0: none); the lines it printed.
  std::string RunScriptFailing(const std::string& line, long n) {
    const std::filesystem::path file = StorePath() / "answers.jsonl";
    std::istringstream script(line + "\n");
    std::string error;
    int number = 0;
    HRESULT hr = E_UNEXPECTED;
    {
      std::ofstream out(file, std::ios::trunc);
      untilFailure.store(n);
      hr = runner_.RunScript(script, out, error, number);
      untilFailure.store(0);
      failing.store(false);
    }
    EXPECT_EQ(hr, S_OK) << error;
    std::ifstream answers(file);
    return std::string(std::istreambuf_iterator<char>(answers), std::istreambuf_iterator<char>());
  }

  // Runs the request once without failure, then failing at points spread
  // over all its allocations; check gets each failing run's answer.
  void ForEachFailure(const BrelCommandRequest& request,
                      const std::function<void(const nlohmann::ordered_json&)>& check) {
    const long before = allocations.load();
    const std::string clean = RunFailing(request, 0);
    const long count = allocations.load() - before;
    ASSERT_GT(count, 0);
    ASSERT_NE(clean.find("\"hr\":\"0x00000000\""), std::string::npos) << clean;
    const long step = std::max(1L, count / kPoints);
    for (long n = 1; n <= count; n += step) {
      SCOPED_TRACE(n);
      const std::string line = RunFailing(request, n);
      // One answer, whatever failed.
      ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
      const auto answer = nlohmann::ordered_json::parse(line, nullptr, false);
      ASSERT_FALSE(answer.is_discarded()) << line;
      check(answer);
    }
  }

  // Runs a creation of many instances through the host, each of the
  // allocations of its last steps (the writing of its answer among them)
  // failing in turn: as one block, or with memory exhausted from there on
  // until the command returns. Each run answers one line and the host goes
  // on; a creation answered as a failure leaves the session's occurrences
  // and the next save as they were, one answered as done keeps all it made.
  void CheckACreationAnsweredUnderFailure(bool exhaust) {
    LoadLibraries();
    OpenExample();
    ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
    const IdPath root{ExampleProductStore::kRootId};
    const IdPath frame{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId};
    // Enough that the answer's list of instances fills blocks that may fail.
    constexpr int kMade = 400;
    Ovn::Parameters instances;
    qortest::WriteSelection(instances, "owner", root);
    qortest::WriteSelection(instances, "selection", frame);
    instances.WriteString("options", nlohmann::ordered_json{{"nbInstances", kMade}}.dump());
    const BrelCommandRequest create =
        Request("OrrinEngCoreModelServer", "OrrinEngCreateEngInstance", instances);
    Ovn::Parameters statusOfFrame;
    qortest::WriteSelections(statusOfFrame, "selections", {frame});
    const char* liveInstances = "SELECT count(*) FROM component WHERE kind = 1 AND deleted = 0";
    const auto stored = [&] { return std::stoi(StoreReader(StorePath()).Column(liveInstances, {}).front()); };
    const auto save = [&] {
      const CommandRun saved = RunSession("OrrinSessionSave");
      ASSERT_EQ(saved.hr, S_OK) << saved.output.ToJSON();
    };

    const long before = allocations.load();
    const std::string clean = RunFailing(create, 0);
    const long count = allocations.load() - before;
    ASSERT_NE(clean.find(R"("hr":"0x00000000")"), std::string::npos) << clean.substr(0, 200);
    save();
    int expected = stored();
    size_t live = QORPLMStructureTestHooks::LiveOccurrences();
    exhausted.store(exhaust);
    int failures = 0;
    // The last steps: the command's output, its answer, the host's end.
    constexpr long kLast = 40;
    for (long n = std::max(1L, count - kLast); n <= count; ++n) {
      SCOPED_TRACE(n);
      const std::string line = RunFailing(create, n);
      ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line.substr(0, 200);
      const auto answer = nlohmann::ordered_json::parse(line, nullptr, false);
      ASSERT_FALSE(answer.is_discarded()) << line.substr(0, 200);
      const bool done = answer["hr"] == "0x00000000";
      if (done) {
        expected += kMade;
      } else {
        ++failures;
        EXPECT_EQ(answer["hr"], "0x8007000E") << line.substr(0, 200);
      }
      // The session's trees, brought up to date under the owner, hold what
      // was answered as done, and so does the store once saved.
      const CommandRun status = Run(session_, "OrrinSessionGetRefreshStatus", statusOfFrame, 2);
      ASSERT_EQ(status.hr, S_OK) << status.output.ToJSON();
      if (done) live = QORPLMStructureTestHooks::LiveOccurrences();
      EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live) << answer["hr"];
      save();
      EXPECT_EQ(stored(), expected) << answer["hr"];
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(StoreReader(StorePath()).Column("PRAGMA integrity_check", {}), std::vector<std::string>{"ok"});
  }

  static BrelCommandRequest Request(const char* library, const char* command, Ovn::Parameters in) {
    BrelCommandRequest request;
    request.library = library;
    request.command = command;
    request.version = 2;
    request.input = std::move(in);
    return request;
  }

  BrelHostRunner runner_;
  std::string error_;
};

TEST_F(OrrinEngAllocationFailure, EveryCommandAnswersAnAllocationFailureAndTheSessionGoesOn) {
  LoadLibraries();
  OpenExample();
  ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
  const IdPath root{ExampleProductStore::kRootId};
  const IdPath frame{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId};
  const char* liveInstances = "SELECT count(*) FROM component WHERE kind = 1 AND deleted = 0";
  const std::string stored = StoreReader(StorePath()).Column(liveInstances, {}).front();

  Ovn::Parameters refresh;
  qortest::WriteSelections(refresh, "selections", {root});
  refresh.WriteBool("bExpandAll", true);
  Ovn::Parameters instance;
  qortest::WriteSelection(instance, "owner", root);
  qortest::WriteSelection(instance, "selection", frame);
  instance.WriteString("options", "{}");
  Ovn::Parameters loadMode;
  loadMode.WriteStringArray("componentIds", {QORUnicodeString(ExampleProductStore::kRootId)});
  const BrelCommandRequest requests[] = {
      Request("OrrinSessionServer", "OrrinSessionGetRefreshStatus", refresh),
      Request("OrrinEngCoreModelServer", "OrrinEngCreateEngInstance", instance),
      Request("OrrinEngCoreModelServer", "OrrinEngGetLoadMode", loadMode),
  };
  for (const BrelCommandRequest& request : requests) {
    SCOPED_TRACE(request.command);
    ForEachFailure(request, [&](const nlohmann::ordered_json& answer) {
      EXPECT_TRUE(answer.contains("hr")) << answer.dump();
      // The model is still open.
      const CommandRun opened =
          RunSession("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}});
      ASSERT_EQ(opened.Result()["status_isopened"], true) << opened.output.ToJSON();
    });
  }
  // The instances of the creations answered as done are the session's
  // unsaved edits: saved now.
  const CommandRun saved = RunSession("OrrinSessionSave");
  EXPECT_EQ(saved.hr, S_OK) << saved.output.ToJSON();
  const StoreReader reader(StorePath());
  EXPECT_GT(std::stoi(reader.Column(liveInstances, {}).front()), std::stoi(stored));
  EXPECT_EQ(reader.Column("PRAGMA integrity_check", {}), std::vector<std::string>{"ok"});
}

// An allocation failure that reaches the command's execute cycle is answered
// with the out-of-memory code, and its diagnostic names the exception.
TEST_F(OrrinEngAllocationFailure, TheExecuteCycleAnswersAnAllocationFailureAsOutOfMemory) {
  LoadLibraries();
  OpenExample();
  // An input large enough that reading it allocates blocks that may fail.
  Ovn::Parameters in;
  in.WriteString("param_input", nlohmann::ordered_json{{"_physicalId", ExampleProductStore::kRootId},
                                                       {"padding", std::string(16 * kFailingSize, ' ')}}
                                    .dump());
  int caught = 0;
  ForEachFailure(
      Request("OrrinSessionServer", "OrrinSessionIsOpened", in), [&](const nlohmann::ordered_json& answer) {
        const auto output = answer.find("output");
        if (output == answer.end() || !output->contains("diagnostic")) return;
        const auto diagnostic =
            nlohmann::ordered_json::parse((*output)["diagnostic"].get<std::string>(), nullptr, false);
        if (diagnostic.is_discarded() || !diagnostic.contains("exception")) return;
        ++caught;
        EXPECT_EQ(answer["hr"], "0x8007000E") << answer.dump();
        EXPECT_EQ(diagnostic["status_operation"], "failure") << answer.dump();
      });
  EXPECT_GT(caught, 0);
}

// A creation of many instances that runs out of memory at any point, in
// the insertions, in the synchronisation of their owner or in its answer,
// answers a failure and takes out what it made: the session's occurrences
// are those it had, and the next save stores none of the instances. With
// memory exhausted from the failing point on (every later large block
// refused too, until the command returns), the failed synchronisation ends
// the command: the owner's children are not walked again for each instance
// made. A creation that answers success keeps all it made.
TEST_F(OrrinEngAllocationFailure, ACreationThatRunsOutOfMemoryTakesOutWhatItMade) {
  LoadLibraries();
  OpenExample();
  ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
  const IdPath root{ExampleProductStore::kRootId};
  const IdPath frame{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId};
  constexpr int kMade = 600;  // the owner's children then fill blocks that may fail
  Ovn::Parameters instances;
  qortest::WriteSelection(instances, "owner", root);
  qortest::WriteSelection(instances, "selection", frame);
  instances.WriteString("options", nlohmann::ordered_json{{"nbInstances", kMade}}.dump());
  // The command alone, by name, the n-th large block from now failing.
  const auto create = [&](long n) {
    untilFailure.store(n);
    CommandRun run = Run(engineering_, "OrrinEngCreateEngInstance", instances, 2);
    untilFailure.store(0);
    failing.store(false);
    return run;
  };
  Ovn::Parameters statusOfFrame;
  qortest::WriteSelections(statusOfFrame, "selections", {frame});
  const char* liveInstances = "SELECT count(*) FROM component WHERE kind = 1 AND deleted = 0";
  const auto stored = [&] { return std::stoi(StoreReader(StorePath()).Column(liveInstances, {}).front()); };
  const auto save = [&] {
    const CommandRun saved = RunSession("OrrinSessionSave");
    ASSERT_EQ(saved.hr, S_OK) << saved.output.ToJSON();
  };

  // How many large blocks one creation asks for, and how many times it
  // indexes children.
  const long before = allocations.load();
  QORPLMStructureTestHooks::Reset();
  ASSERT_EQ(create(0).hr, S_OK);
  const long count = allocations.load() - before;
  const int64_t cleanIndexBuilds = QORPLMStructureTestHooks::ChildIndexBuilds();
  save();
  int expected = stored();
  size_t live = QORPLMStructureTestHooks::LiveOccurrences();
  int failures = 0;
  for (const bool exhaust : {false, true}) {
    exhausted.store(exhaust);
    for (long n = 1; n <= count; n += std::max(1L, count / kPoints)) {
      SCOPED_TRACE(std::string(exhaust ? "exhausted" : "one block") + " at " + std::to_string(n));
      QORPLMStructureTestHooks::Reset();
      const CommandRun run = create(n);
      // The owner's children are indexed a few times, not again for each
      // instance made.
      EXPECT_LE(QORPLMStructureTestHooks::ChildIndexBuilds(), 2 * cleanIndexBuilds + 4) << run.hr;
      const bool done = run.hr == S_OK;
      EXPECT_EQ(run.Status(), done ? "success" : "failure");
      // The next command that reads under the owner finds the session's tree
      // (one that memory left behind is brought up to date there).
      const CommandRun status = Run(session_, "OrrinSessionGetRefreshStatus", statusOfFrame, 2);
      ASSERT_EQ(status.hr, S_OK) << status.output.ToJSON();
      if (done) {
        expected += kMade;
        live = QORPLMStructureTestHooks::LiveOccurrences();
      } else {
        ++failures;
      }
      EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live) << run.hr;
      save();
      EXPECT_EQ(stored(), expected) << run.hr;
    }
  }
  EXPECT_GT(failures, 0);
  // The session goes on: the next creation is made whole.
  EXPECT_EQ(create(0).hr, S_OK);
  save();
  EXPECT_EQ(stored(), expected + kMade);
  EXPECT_EQ(StoreReader(StorePath()).Column("PRAGMA integrity_check", {}), std::vector<std::string>{"ok"});
}

// Creations that run out of memory while their owner's tree is brought up
// to date leave lists of what changed that cannot be trusted, and the next
// update walks the whole tree; that walk, from the tree's top, brings every
// occurrence up to date, and the updates after it walk only what changed
// again (counted: the occurrences visited by a creation of one instance,
// against those the tree holds).
TEST_F(OrrinEngAllocationFailure, AfterAnUpdateRunsOutOfMemoryTheNextOnesWalkOnlyWhatChanged) {
  LoadLibraries();
  OpenExample();
  ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
  const IdPath root{ExampleProductStore::kRootId};
  const IdPath frame{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId};
  const auto creation = [&](int made) {
    Ovn::Parameters in;
    qortest::WriteSelection(in, "owner", root);
    qortest::WriteSelection(in, "selection", frame);
    in.WriteString("options", nlohmann::ordered_json{{"nbInstances", made}}.dump());
    return in;
  };
  const Ovn::Parameters many = creation(600);
  const Ovn::Parameters one = creation(1);
  const auto create = [&](const Ovn::Parameters& in, long n) {
    untilFailure.store(n);
    CommandRun run = Run(engineering_, "OrrinEngCreateEngInstance", in, 2);
    untilFailure.store(0);
    failing.store(false);
    return run;
  };
  const long before = allocations.load();
  ASSERT_EQ(create(many, 0).hr, S_OK);
  const long count = allocations.load() - before;
  exhausted.store(true);
  int failures = 0;
  for (long n = 1; n <= count; n += std::max(1L, count / kPoints)) failures += create(many, n).hr != S_OK;
  exhausted.store(false);
  ASSERT_GT(failures, 0);
  // The first update after the failures may walk every occurrence; the next
  // ones walk what changed.
  ASSERT_EQ(create(one, 0).hr, S_OK);
  const size_t held = QORPLMStructureTestHooks::LiveOccurrences();
  ASSERT_GT(held, size_t{3000});
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QORPLMStructureTestHooks::Reset();
    ASSERT_EQ(create(one, 0).hr, S_OK);
    EXPECT_LT(QORPLMStructureTestHooks::ChildrenVisited(), static_cast<int64_t>(held / 3));
  }
  const CommandRun saved = RunSession("OrrinSessionSave");
  EXPECT_EQ(saved.hr, S_OK) << saved.output.ToJSON();
}

// An answer that cannot be written for want of memory is answered with the
// out-of-memory code, and the creation it told of is taken out.
TEST_F(OrrinEngAllocationFailure, ACreationWhoseAnswerCannotBeWrittenIsTakenOut) {
  CheckACreationAnsweredUnderFailure(/*exhaust=*/false);
}

// With memory exhausted while the answer is written, the host does not end
// (the answer's values let their memory go without allocating): it answers
// a short line, and the session goes on with what was answered as done.
TEST_F(OrrinEngAllocationFailure, MemoryExhaustedWhileAnAnswerIsWrittenDoesNotEndTheHost) {
  CheckACreationAnsweredUnderFailure(/*exhaust=*/true);
}

// A request line that memory does not suffice to read or parse is answered
// with the out-of-memory code, and the session goes on with its unsaved
// edit: the allocations of reading, parsing and running the line fail one at
// a time.
TEST_F(OrrinEngAllocationFailure, ARequestLineThatMemoryCannotHoldIsAnsweredAndTheEditStays) {
  LoadLibraries();
  OpenExample();
  std::string error;
  const BrelLoadedLibrary* authoring = loader_.Load("OrrinAuthoringServer", error);
  ASSERT_NE(authoring, nullptr) << error;
  const IdPath root{ExampleProductStore::kRootId};
  Ovn::Parameters rename;
  qortest::WriteSelections(rename, "selections", {root});
  rename.WriteString("attributes", R"({"engineeringVersion": {"V_Name": "Renamed"}})");
  ASSERT_EQ(Run(authoring, "OrrinAuthSetAttributes", rename).hr, S_OK);

  // A line whose texts are long enough that reading and parsing them make
  // blocks that may fail.
  Ovn::Parameters in;
  qortest::WriteSelections(in, "selections", {root, root});
  in.WriteString("attributes", R"({"engineeringVersion": ["V_Name"]})");
  in.WriteString("padding", std::string(16 * kFailingSize, 'p'));
  const std::string line = R"({"library":"OrrinSessionServer","command":"OrrinSessionGetAttributes",)"
                           R"("version":1,"input":)" +
                           in.ToJSON() + "}";
  const auto runScript = [&](long n) { return RunScriptFailing(line, n); };
  const long before = allocations.load();
  const std::string clean = runScript(0);
  const long count = allocations.load() - before;
  ASSERT_NE(clean.find(R"("hr":"0x00000000")"), std::string::npos) << clean;
  int refused = 0;
  for (long n = 1; n <= count; n += std::max(1L, count / kPoints)) {
    SCOPED_TRACE(n);
    // Parsing alone answers a code, never an exception.
    BrelCommandRequest request;
    untilFailure.store(n);
    const HRESULT parsed = BrelHostRunner::ParseRequest(line, request, error);
    untilFailure.store(0);
    EXPECT_TRUE(parsed == S_OK || parsed == E_OUTOFMEMORY) << parsed;

    const std::string answer = runScript(n);
    ASSERT_EQ(std::count(answer.begin(), answer.end(), '\n'), 1) << answer;
    const auto parsedAnswer = nlohmann::ordered_json::parse(answer, nullptr, false);
    ASSERT_FALSE(parsedAnswer.is_discarded()) << answer;
    if (parsedAnswer["output"].empty()) {
      ++refused;
      EXPECT_EQ(parsedAnswer["hr"], "0x8007000E") << answer;
    }
    const CommandRun opened =
        RunSession("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}});
    ASSERT_EQ(opened.Result()["status_isopened"], true) << opened.output.ToJSON();
  }
  EXPECT_GT(refused, 0);
  const CommandRun saved = RunSession("OrrinSessionSave");
  EXPECT_EQ(saved.hr, S_OK) << saved.output.ToJSON();
  EXPECT_EQ(StoreReader(StorePath()).Attribute(ExampleProductStore::kRootId, "V_Name"), "Renamed");
}

// With memory exhausted while a request line with a long list is parsed (and
// while what was parsed is let go), the host does not end: it answers the
// out-of-memory code, and the session goes on with its unsaved edit.
TEST_F(OrrinEngAllocationFailure, MemoryExhaustedWhileARequestIsParsedDoesNotEndTheHost) {
  LoadLibraries();
  OpenExample();
  const IdPath root{ExampleProductStore::kRootId};
  Ovn::Parameters rename;
  qortest::WriteSelections(rename, "selections", {root});
  rename.WriteString("attributes", R"({"engineeringVersion": {"V_Name": "Renamed"}})");
  ASSERT_EQ(Run(loader_.Load("OrrinAuthoringServer", error_), "OrrinAuthSetAttributes", rename).hr, S_OK);

  // A list whose parsed value fills blocks that may fail, in the input and
  // in the request around it.
  Ovn::Parameters in;
  in.WriteString("param_input", nlohmann::ordered_json{{"_physicalId", ExampleProductStore::kRootId}}.dump());
  in.WriteStringArray("padding", std::vector<QORUnicodeString>(2000, QORUnicodeString("p")));
  const std::string line = R"({"library":"OrrinSessionServer","command":"OrrinSessionIsOpened",)"
                           R"("version":1,"input":)" +
                           in.ToJSON() + "}";
  const auto runScript = [&](long n) { return RunScriptFailing(line, n); };
  const long before = allocations.load();
  const std::string clean = runScript(0);
  const long count = allocations.load() - before;
  ASSERT_NE(clean.find(R"("hr":"0x00000000")"), std::string::npos) << clean;
  exhausted.store(true);
  int refused = 0;
  for (long n = 1; n <= count; n += std::max(1L, count / kPoints)) {
    SCOPED_TRACE(n);
    const std::string answer = runScript(n);
    ASSERT_EQ(std::count(answer.begin(), answer.end(), '\n'), 1) << answer;
    const auto parsed = nlohmann::ordered_json::parse(answer, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << answer;
    if (parsed["hr"] != "0x00000000") {
      ++refused;
      EXPECT_EQ(parsed["hr"], "0x8007000E") << answer;
    }
  }
  exhausted.store(false);
  EXPECT_GT(refused, 0);
  const CommandRun opened =
      RunSession("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}});
  ASSERT_EQ(opened.Result()["status_isopened"], true) << opened.output.ToJSON();
  const CommandRun saved = RunSession("OrrinSessionSave");
  EXPECT_EQ(saved.hr, S_OK) << saved.output.ToJSON();
  EXPECT_EQ(StoreReader(StorePath()).Attribute(ExampleProductStore::kRootId, "V_Name"), "Renamed");
}

// With memory exhausted while a command reads the JSON text of its input,
// copies part of it or writes it back, or while a request's parsed values
// are let go, the host does not end, however long the lists the texts hold
// (the values of the JSON library let their memory go without
// allocating): every line is answered, with the out-of-memory code where
// memory failed, and the session goes on with its unsaved edit, which a
// later save stores.
TEST_F(OrrinEngAllocationFailure, MemoryExhaustedWhileACommandReadsItsJSONDoesNotEndTheHost) {
  LoadLibraries();
  OpenExample();
  const IdPath root{ExampleProductStore::kRootId};
  Ovn::Parameters rename;
  qortest::WriteSelections(rename, "selections", {root});
  rename.WriteString("attributes", R"({"engineeringVersion": {"V_Name": "Renamed"}})");
  ASSERT_EQ(Run(loader_.Load("OrrinAuthoringServer", error_), "OrrinAuthSetAttributes", rename).hr, S_OK);

  // Lists whose values fill blocks that may fail.
  const nlohmann::ordered_json list(std::vector<std::string>(2000, "p"));
  const auto line = [](const char* command, const std::string& input) {
    return std::string(R"({"library":"OrrinSessionServer","command":")") + command +
           R"(","version":2,"input":)" + input + "}";
  };
  const auto withText = [](const std::string& paramInput) {
    Ovn::Parameters in;
    in.WriteString("param_input", paramInput);
    return in.ToJSON();
  };
  const std::string physicalId = std::string(R"("_physicalId":")") + ExampleProductStore::kRootId + "\"";
  struct Case {
    const char* name;
    std::string line;
  } cases[] = {
      {"a long list in the command's input text",
       line("OrrinSessionIsOpened", withText("{" + physicalId + R"(,"padding":)" + list.dump() + "}"))},
      {"a key given twice in the command's input text, a long list first",
       line("OrrinSessionIsOpened",
            withText("{" + physicalId + R"(,"padding":)" + list.dump() + R"(,"padding":1})"))},
      {"a long list in the open options, which the command copies and writes back",
       line("OrrinSessionOpen",
            withText("{" + physicalId + R"(,"_openOptions":{"bEditMode":true,"padding":)" + list.dump() +
                     "}}"))},
      {"a key given twice in the request's input, a long list first",
       line("OrrinSessionIsOpened", R"({"padding":)" + list.dump() + "," +
                                        withText("{" + physicalId + "}").substr(1, std::string::npos))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto runScript = [&](long n) { return RunScriptFailing(c.line, n); };
    const long before = allocations.load();
    const std::string clean = runScript(0);
    const long count = allocations.load() - before;
    ASSERT_NE(clean.find(R"("hr":"0x00000000")"), std::string::npos) << clean.substr(0, 300);
    exhausted.store(true);
    int refused = 0;
    // Every large block in turn is the first to fail.
    for (long n = 1; n <= count; ++n) {
      SCOPED_TRACE(n);
      const std::string answer = runScript(n);
      ASSERT_EQ(std::count(answer.begin(), answer.end(), '\n'), 1) << answer.substr(0, 300);
      const auto parsed = nlohmann::ordered_json::parse(answer, nullptr, false);
      ASSERT_FALSE(parsed.is_discarded()) << answer.substr(0, 300);
      if (parsed["hr"] != "0x00000000") {
        ++refused;
        EXPECT_EQ(parsed["hr"], "0x8007000E") << answer.substr(0, 300);
      }
    }
    exhausted.store(false);
    EXPECT_GT(refused, 0);
    const CommandRun opened =
        RunSession("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}});
    ASSERT_EQ(opened.Result()["status_isopened"], true) << opened.output.ToJSON();
  }
  const CommandRun saved = RunSession("OrrinSessionSave");
  EXPECT_EQ(saved.hr, S_OK) << saved.output.ToJSON();
  EXPECT_EQ(StoreReader(StorePath()).Attribute(ExampleProductStore::kRootId, "V_Name"), "Renamed");
}

}  // namespace
}  // namespace orrinengtest
