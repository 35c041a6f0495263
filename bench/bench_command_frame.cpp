// Cost of one command through the frame (create, input, execute, output,
// diagnostic, delete) against the bare JSON work of the same command: parse
// its 1 KB input and stringify its small result with nlohmann-json.
// Both count only when the result they made says what the input asked for.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "BenchCheck.h"
#include "BenchMain.h"
#include "BrelHostLoader.h"

namespace {

// An open request of about 1 KB: an identifier, open options and a list of
// component descriptions, as a client sends them.
std::string InputText() {
  nlohmann::ordered_json input;
  input["_physicalId"] = "4F2A9C1E7B3D5A6F8E0C2B4D6A8F0E1C";
  input["_openOptions"] = {{"bEditMode", true}, {"loadingRule", "AllLoaded"}, {"bExpand", false}};
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (int i = 0; input.dump().size() < 1000; ++i) {
    items.push_back({{"id", "A1B2C3D4E5F60718293A4B5C6D7E8F" + std::to_string(10 + i)},
                     {"name", "Part" + std::to_string(i)},
                     {"visible", i % 2 == 0},
                     {"position", {1.0 * i, 0.5, -2.25}}});
    input["items"] = items;
  }
  return input.dump();
}

const std::string kInput = InputText();

// The result both sides must make from kInput.
bool ResultChecks(const std::string& text) {
  const nlohmann::json result = nlohmann::json::parse(text, nullptr, false);
  return result.is_object() && result.size() == 3 && result.value("status_open", false) == true &&
         result.value("physical_id", "") == "4F2A9C1E7B3D5A6F8E0C2B4D6A8F0E1C" &&
         result.value("bEditMode", false) == true;
}

void BM_BareJson(benchmark::State& state) {
  for (auto _ : state) {
    const nlohmann::json input = nlohmann::json::parse(kInput);
    nlohmann::json result;
    result["status_open"] = true;
    result["physical_id"] = input["_physicalId"];
    result["bEditMode"] = input["_openOptions"]["bEditMode"];
    std::string text = result.dump();
    benchmark::DoNotOptimize(text);
    if (!qorbench::OutputChecks(
            state, [&] { return ResultChecks(text); }, "the result is not the input's"))
      break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kInput.size()));
}
BENCHMARK(BM_BareJson);

void BM_CommandFrame(benchmark::State& state) {
  BrelHostLoader loader;
  std::string error;
  const BrelLoadedLibrary* library = loader.Load("OrrinBenchCommands", error);
  if (!library) {
    state.SkipWithError(("OrrinBenchCommands does not load: " + error).c_str());
    return;
  }
  Ovn::Node node;
  Ovn::Channel channel;
  Ovn::Parameters in;
  in.WriteString("param_input", kInput);
  for (auto _ : state) {
    BrelCommand op = library->CreateCommand(node, "OrrinBenchReadOnly", 1);
    if (!op) {
      state.SkipWithError("no command OrrinBenchReadOnly");
      return;
    }
    BrelResult result = op->OnCommand(in, channel);
    op.reset();  // deleteCommand
    const auto answered = [&] {
      QORUnicodeString text;
      return result.hr == S_OK && result.output.ReadString("result_output", text) == S_OK &&
             ResultChecks(text.str());
    };
    if (!qorbench::OutputChecks(state, answered, "the command did not answer the input's result")) return;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kInput.size()));
}
BENCHMARK(BM_CommandFrame);

}  // namespace

QOR_BENCHMARK_MAIN()
