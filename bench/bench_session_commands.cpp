// Session commands over a wide model, driven as the host drives them: the
// refresh status of a top reference and everything below it. Each object
// below reports its occurrences; finding them must not cost a walk of the
// whole tree per object, so ten times the instances cost about ten times
// as much. The same question over a chain, each occurrence named by its
// whole path, would answer links squared path elements: past as many as the
// host holds occurrences it is refused, and its peak of memory stays that
// of the benign shape's answer. A wide model shown and closed gives back
// what it held.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#define QOR_ALLOCATION_COUNTER_DEFINE
#include "../platform/Testing/include/QORAllocationCounter.h"
#include "BenchCheck.h"
#include "BenchMain.h"
#include "BrelHostLoader.h"
#include "ExampleProductStore.h"
#include "OvnSelectionObject.h"
#include "QORPLMConnectionServices.h"
#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"
#include "QORPLMStructureTestHooks.h"
#include "QORRootOccurrenceMgr.h"
#include "QORSession.h"

namespace {

// A store of its own: the example's types, and the structure that the
// batch function saves (it names the top reference).
struct ModelStore {
  std::filesystem::path folder;
  std::string top;
  std::string error;

  explicit ModelStore(const std::function<QORPLMSaveBatch(std::string& top)>& structure) {
    std::string pattern = (std::filesystem::temp_directory_path() / "benchsession-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      error = "no temporary folder";
      return;
    }
    folder = pattern;
    if (FAILED(ExampleProductStore::Seed(folder, error))) return;
    std::unique_ptr<QORPLMStore> store;
    if (FAILED(QORPLMStore::Open(folder, store))) {
      error = "the store does not open";
      return;
    }
    std::string made;
    const QORPLMSaveBatch batch = structure(made);
    std::vector<QORPLMRefusal> refused;
    if (FAILED(store->SaveBatch(batch, ExampleProductStore::kUser, refused))) {
      error = store->GetLastError().message;
      return;
    }
    top = made;
  }
  ~ModelStore() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

// A top reference holding count instances of one part with a shape.
QORPLMSaveBatch Wide(int64_t count, std::string& top) {
  using Seed = QORPLMStoreSeed;
  const QORPLMComponentRow root = Seed::Reference("Wide top");
  const QORPLMComponentRow part = Seed::Reference("Wide part", "3DPart");
  const QORPLMComponentRow shape = Seed::RepReference(part, "Wide shape");
  QORPLMSaveBatch batch;
  batch.created = {root, part, shape, Seed::RepInstance(part, shape, 1)};
  for (int64_t i = 0; i < count; ++i)
    batch.created.push_back(Seed::Instance(root, part, i + 1, "Wide." + std::to_string(i + 1)));
  batch.attributes.push_back({part.physicalId, "V_usage", QORPLMValue::String("3DPart")});
  top = root.physicalId.ToString();
  return batch;
}

// A chain of count links, each holding one instance of the next, the last a
// part with a shape.
QORPLMSaveBatch Chain(int64_t count, std::string& top) {
  using Seed = QORPLMStoreSeed;
  std::vector<QORPLMComponentRow> links;
  for (int64_t i = 0; i + 1 < count; ++i) links.push_back(Seed::Reference("Link " + std::to_string(i)));
  links.push_back(Seed::Reference("Link part", "3DPart"));
  const QORPLMComponentRow shape = Seed::RepReference(links.back(), "Link shape");
  QORPLMSaveBatch batch;
  for (size_t i = 0; i + 1 < links.size(); ++i)
    batch.created.push_back(Seed::Instance(links[i], links[i + 1], 1, "Link.1"));
  batch.created.push_back(shape);
  batch.created.push_back(Seed::RepInstance(links.back(), shape, 1));
  batch.attributes.push_back({links.back().physicalId, "V_usage", QORPLMValue::String("3DPart")});
  top = links.front().physicalId.ToString();
  for (QORPLMComponentRow& link : links) batch.created.push_back(std::move(link));
  return batch;
}

// The session and engineering libraries loaded by name, and commands run
// through OnCommand as the host runs them.
class Host {
 public:
  explicit Host(std::string& error) {
    engineering_ = loader_.Load("OrrinEngCoreModelServer", error);
    if (engineering_) session_ = loader_.Load("OrrinSessionServer", error);
  }
  ~Host() {
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    if (QORSession* session = QORSession::GetPtrSession())
      QORSession::DeleteSession(session->GetName().ConvertToChar());
  }
  bool ok() const { return session_ != nullptr; }

  BrelResult Run(const char* command, const Ovn::Parameters& in, int version) {
    BrelCommand op = session_->CreateCommand(node_, command, version);
    if (!op) return BrelResult{E_NOINTERFACE, Ovn::Parameters()};
    return op->OnCommand(in, channel_);
  }
  BrelResult Run(const char* command, const nlohmann::ordered_json& paramInput, int version = 1) {
    Ovn::Parameters in;
    if (!paramInput.is_null()) in.WriteString("param_input", paramInput.dump());
    return Run(command, in, version);
  }

 private:
  BrelHostLoader loader_;
  const BrelLoadedLibrary* engineering_ = nullptr;
  const BrelLoadedLibrary* session_ = nullptr;
  Ovn::Node node_;
  Ovn::Channel channel_;
};

bool Succeeded(const BrelResult& result, const char* status) {
  QORUnicodeString text;
  if (result.hr != S_OK || FAILED(result.output.ReadString("result_output", text))) return false;
  const nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  return parsed.is_object() && parsed.value(status, false);
}

// The model connected, opened for edit and shown in the client's scene.
bool Show(Host& host, const ModelStore& store) {
  return Succeeded(
             host.Run("OrrinSessionConnect", {{"_urlVaultra", store.folder.string()},
                                              {"_loginTicket", std::string(ExampleProductStore::kUser) + "|" +
                                                                   ExampleProductStore::kPassword},
                                              {"_tenant", "TST"}}),
             "status_connect") &&
         Succeeded(host.Run("OrrinSessionOpen",
                            {{"_physicalId", store.top}, {"_openOptions", {{"bEditMode", true}}}}, 2),
                   "status_open") &&
         host.Run("OrrinSessionAddModelToScene", nlohmann::ordered_json()).hr == S_OK;
}

// The libraries loaded beside a store made, the model shown when show.
// Null, the row skipped with the reason, when one of them failed.
std::unique_ptr<Host> Start(benchmark::State& state, const ModelStore& store, bool show) {
  if (store.top.empty()) {
    state.SkipWithError(("no store: " + store.error).c_str());
    return nullptr;
  }
  std::string error;
  auto host = std::make_unique<Host>(error);
  if (!host->ok()) {
    state.SkipWithError(("the libraries do not load: " + error).c_str());
    return nullptr;
  }
  if (show && !Show(*host, store)) {
    state.SkipWithError("the model does not open into the scene");
    return nullptr;
  }
  return host;
}

// The selection of top with bExpandAll.
Ovn::Parameters ExpandAllOf(const std::string& top) {
  Ovn::Parameters in;
  std::unique_ptr<Ovn::Parameters> selection(in.NewEmptyParameters());
  selection->WriteString("idPath", top);
  selection->WriteString("treeKey", "client-tree");
  in.WriteObjectArrayPrivate("selections", OvnSelectionObject::_Type, {selection.get()});
  in.WriteBool("bExpandAll", true);
  return in;
}

// OrrinSessionGetRefreshStatus of in, the most bytes it held at once kept in
// peak when more than peak already holds.
BrelResult RefreshStatus(Host& host, const Ovn::Parameters& in, size_t& peak) {
  const qortest::AllocationPeak measured;
  BrelResult result = host.Run("OrrinSessionGetRefreshStatus", in, 2);
  peak = std::max(peak, measured.Bytes());
  return result;
}

// OrrinSessionGetRefreshStatus of the top with bExpandAll, over
// state.range(0) instances: the top's occurrence, then per instance its
// occurrence, the part's and the shape's (reference and instance) there.
void BM_RefreshStatusOfEverything(benchmark::State& state) {
  const int64_t count = state.range(0);
  const ModelStore store([count](std::string& top) { return Wide(count, top); });
  const std::unique_ptr<Host> started = Start(state, store, true);
  if (!started) return;
  Host& host = *started;
  const Ovn::Parameters in = ExpandAllOf(store.top);
  const size_t expected = static_cast<size_t>(1 + 4 * count);
  size_t peak = 0;
  for (auto _ : state) {
    BrelResult result = RefreshStatus(host, in, peak);
    const bool ok = qorbench::OutputChecks(
        state,
        [&] {
          std::vector<QORUnicodeString> statuses;
          std::vector<Ovn::Parameters*> raw;
          const bool read = SUCCEEDED(result.output.ReadStringArray("refreshStatus", statuses)) &&
                            SUCCEEDED(result.output.ReadParametersArray("objectsToRefresh",
                                                                        OvnSelectionObject::_Type, raw));
          const std::vector<std::unique_ptr<Ovn::Parameters>> objects(raw.begin(), raw.end());
          return Succeeded(result, "status_get_refresh_status") && read && statuses.size() == expected &&
                 objects.size() == expected;
        },
        "the status does not report every occurrence");
    if (!ok) break;
  }
  state.counters["occurrences"] = static_cast<double>(expected);
  state.counters["peakMB"] = static_cast<double>(peak) / 1e6;
  state.counters["perOccurrence"] =
      benchmark::Counter(static_cast<double>(expected),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// OrrinSessionGetRefreshStatus of the top of a chain of state.range(0)
// links with bExpandAll: every link reports its instance's and its
// reference's occurrence, each named by its path from the top. Answered
// while the path elements stay within the occurrence limit, refused with
// "AnswerTooLarge" past it.
void BM_RefreshStatusOfAChain(benchmark::State& state) {
  const int64_t count = state.range(0);
  const ModelStore store([count](std::string& top) { return Chain(count, top); });
  const std::unique_ptr<Host> started = Start(state, store, true);
  if (!started) return;
  Host& host = *started;
  const Ovn::Parameters in = ExpandAllOf(store.top);
  // The top, and per link below its instance and reference; the part's shape twice.
  const size_t reported = static_cast<size_t>(1 + 2 * (count - 1) + 2);
  // Path elements: the reference and instance of link k both at depth k + 1.
  const double elements = static_cast<double>(count) * static_cast<double>(count + 1);
  const bool refused = elements > static_cast<double>(kQORPLMMaxOccurrences);
  size_t peak = 0;
  for (auto _ : state) {
    BrelResult result = RefreshStatus(host, in, peak);
    const bool ok = qorbench::OutputChecks(
        state,
        [&] {
          if (refused) {
            QORUnicodeString diagnostic;
            return result.hr == E_OUTOFMEMORY &&
                   SUCCEEDED(result.output.ReadString("diagnostic", diagnostic)) &&
                   diagnostic.str().find("AnswerTooLarge") != std::string::npos;
          }
          std::vector<QORUnicodeString> statuses;
          return Succeeded(result, "status_get_refresh_status") &&
                 SUCCEEDED(result.output.ReadStringArray("refreshStatus", statuses)) &&
                 statuses.size() == reported;
        },
        refused ? "the answer past the limit was not refused"
                : "the status does not report every occurrence");
    if (!ok) break;
  }
  state.counters["pathElements"] = elements;
  state.counters["peakMB"] = static_cast<double>(peak) / 1e6;
}

// A wide model of state.range(0) instances opened, shown, taken out of the
// scene and closed, each iteration: what the host still holds after the
// close, in occurrences and bytes.
void BM_ShowAndCloseAWideModel(benchmark::State& state) {
  const int64_t count = state.range(0);
  const ModelStore store([count](std::string& top) { return Wide(count, top); });
  const std::unique_ptr<Host> started = Start(state, store, false);
  if (!started) return;
  Host& host = *started;
  size_t held = 0;
  size_t occurrences = 0;
  bool connected = false;
  for (auto _ : state) {
    const size_t before = qortest::Allocations().held.load();
    const size_t liveBefore = QORPLMStructureTestHooks::LiveOccurrences();
    bool ok = connected || Show(host, store);
    if (connected) {
      ok = Succeeded(host.Run("OrrinSessionOpen",
                              {{"_physicalId", store.top}, {"_openOptions", {{"bEditMode", true}}}}, 2),
                     "status_open") &&
           host.Run("OrrinSessionAddModelToScene", nlohmann::ordered_json()).hr == S_OK;
    }
    connected = true;
    ok = ok && host.Run("OrrinSessionRemoveModelFromScene", nlohmann::ordered_json()).hr == S_OK &&
         Succeeded(host.Run("OrrinSessionClose", nlohmann::ordered_json()), "status_close");
    occurrences = QORPLMStructureTestHooks::LiveOccurrences() - liveBefore;
    const size_t after = qortest::Allocations().held.load();
    held = after > before ? after - before : 0;
    if (!qorbench::OutputChecks(
            state, [&] { return ok && occurrences == 0; }, "the closed model's occurrences stay"))
      break;
  }
  state.counters["occurrencesKept"] = static_cast<double>(occurrences);
  state.counters["heldMB"] = static_cast<double>(held) / 1e6;
}

}  // namespace

BENCHMARK(BM_RefreshStatusOfEverything)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshStatusOfAChain)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowAndCloseAWideModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

QOR_BENCHMARK_MAIN()
