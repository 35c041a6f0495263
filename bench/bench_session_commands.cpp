// Session commands over a wide model, driven as the host drives them: the
// refresh status of a top reference and everything below it. Each object
// below reports its occurrences; finding them must not cost a walk of the
// whole tree per object, so ten times the instances cost about ten times
// as much.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchCheck.h"
#include "BenchMain.h"
#include "BrelHostLoader.h"
#include "ExampleProductStore.h"
#include "OvnSelectionObject.h"
#include "QORPLMConnectionServices.h"
#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"
#include "QORSession.h"

namespace {

// A store of its own: the example's types, and a top reference holding
// count instances of one part with a shape.
struct WideStore {
  std::filesystem::path folder;
  std::string top;
  std::string error;

  explicit WideStore(int64_t count) {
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
    using Seed = QORPLMStoreSeed;
    const QORPLMComponentRow root = Seed::Reference("Wide top");
    const QORPLMComponentRow part = Seed::Reference("Wide part", "3DPart");
    const QORPLMComponentRow shape = Seed::RepReference(part, "Wide shape");
    QORPLMSaveBatch batch;
    batch.created = {root, part, shape, Seed::RepInstance(part, shape, 1)};
    for (int64_t i = 0; i < count; ++i)
      batch.created.push_back(Seed::Instance(root, part, i + 1, "Wide." + std::to_string(i + 1)));
    batch.attributes.push_back({part.physicalId, "V_usage", QORPLMValue::String("3DPart")});
    std::vector<QORPLMRefusal> refused;
    if (FAILED(store->SaveBatch(batch, ExampleProductStore::kUser, refused))) {
      error = store->GetLastError().message;
      return;
    }
    top = root.physicalId.ToString();
  }
  ~WideStore() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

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

// The wide model connected, opened for edit and shown in the client's scene.
bool OpenWide(Host& host, const WideStore& store) {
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

// OrrinSessionGetRefreshStatus of the top with bExpandAll, over
// state.range(0) instances: the top's occurrence, then per instance its
// occurrence, the part's and the shape's (reference and instance) there.
void BM_RefreshStatusOfEverything(benchmark::State& state) {
  const int64_t count = state.range(0);
  const WideStore store(count);
  if (store.top.empty()) {
    state.SkipWithError(("no store: " + store.error).c_str());
    return;
  }
  std::string error;
  Host host(error);
  if (!host.ok()) {
    state.SkipWithError(("the libraries do not load: " + error).c_str());
    return;
  }
  if (!OpenWide(host, store)) {
    state.SkipWithError("the wide model does not open into the scene");
    return;
  }
  Ovn::Parameters in;
  {
    std::unique_ptr<Ovn::Parameters> selection(in.NewEmptyParameters());
    selection->WriteString("idPath", store.top);
    selection->WriteString("treeKey", "client-tree");
    in.WriteObjectArrayPrivate("selections", OvnSelectionObject::_Type, {selection.get()});
    in.WriteBool("bExpandAll", true);
  }
  const size_t expected = static_cast<size_t>(1 + 4 * count);
  for (auto _ : state) {
    BrelResult result = host.Run("OrrinSessionGetRefreshStatus", in, 2);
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
  state.counters["perOccurrence"] =
      benchmark::Counter(static_cast<double>(expected),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RefreshStatusOfEverything)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

QOR_BENCHMARK_MAIN()
