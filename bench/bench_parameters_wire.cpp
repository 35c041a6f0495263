// The wire form of a parameter set with N nested sets (a command's answer
// naming N instances): written as it goes (Parameters::ToJSON) beside what
// it did before, a value of the JSON library built whole and dumped; and a
// set read back from it (Parameters::FromJSON: parsed into a value that is
// taken apart before it goes) beside the library's parse and destruction.
// Each figure checks what it made before it counts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "JSONDismantle.h"
#include "OvnParameters.h"

namespace {

using Json = nlohmann::ordered_json;

// An answer of n instances, each a nested set of a path and a name.
Ovn::Parameters Answer(int n) {
  std::vector<Ovn::Parameters*> sets;
  for (int i = 0; i < n; ++i) {
    auto* set = new Ovn::Parameters;
    set->WriteStringArray("path", {QORUnicodeString("4F2A9C1E7B3D5A6F8E0C2B4D6A8F0E1C"),
                                   QORUnicodeString("A1B2C3D4E5F607182930" + std::to_string(1000000 + i))});
    set->WriteString("name", QORUnicodeString("Part" + std::to_string(i)));
    set->WriteInt32("index", i);
    sets.push_back(set);
  }
  Ovn::Parameters answer;
  answer.WriteObjectArrayPrivate("engInstances", "OvnSelectionObject", sets);
  for (Ovn::Parameters* set : sets) delete set;
  return answer;
}

// The same answer as a value of the JSON library, as ToJSON built it before.
Json AnswerTree(int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i) {
    Json value = Json::object();
    value["path"] = Json::array(
        {"4F2A9C1E7B3D5A6F8E0C2B4D6A8F0E1C", "A1B2C3D4E5F607182930" + std::to_string(1000000 + i)});
    value["name"] = "Part" + std::to_string(i);
    value["index"] = i;
    Json wrapped = Json::object();
    wrapped["$type"] = "OvnSelectionObject";
    wrapped["value"] = std::move(value);
    list.push_back(std::move(wrapped));
  }
  Json answer = Json::object();
  answer["engInstances"] = std::move(list);
  return answer;
}

void BM_ToJSONWritten(benchmark::State& state) {
  const Ovn::Parameters answer = Answer(static_cast<int>(state.range(0)));
  const std::string expected = AnswerTree(static_cast<int>(state.range(0))).dump();
  for (auto _ : state) {
    const std::string text = answer.ToJSON();
    if (text != expected) state.SkipWithError("the written answer differs from the library's");
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_ToJSONTreeBefore(benchmark::State& state) {
  const Ovn::Parameters answer = Answer(static_cast<int>(state.range(0)));
  const std::string expected = answer.ToJSON();
  for (auto _ : state) {
    // Building the tree from the set stands for the copy of its values.
    const std::string text = AnswerTree(static_cast<int>(state.range(0))).dump();
    if (text != expected) state.SkipWithError("the dumped answer differs");
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_ParseDismantled(benchmark::State& state) {
  const std::string text = Answer(static_cast<int>(state.range(0))).ToJSON();
  for (auto _ : state) {
    JSON::Dismantled<Json> parsed;
    if (!JSON::ParseInto(text, parsed.value) || parsed.value["engInstances"].size() != size_t(state.range(0)))
      state.SkipWithError("parse failed");
  }
}

void BM_ParseDestroyedBefore(benchmark::State& state) {
  const std::string text = Answer(static_cast<int>(state.range(0))).ToJSON();
  for (auto _ : state) {
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || parsed["engInstances"].size() != size_t(state.range(0)))
      state.SkipWithError("parse failed");
  }
}

// An object of many names, each found among those before it: through the
// index of the parse, against the library's parser, which searches the
// names of an ordered object one by one.
std::string ManyNames(int names) {
  std::string text = "{";
  char name[24];
  for (int i = 0; i < names; ++i) {
    std::snprintf(name, sizeof name, "%s\"k%07d\":%d", i ? "," : "", i, i);
    text += name;
  }
  return text + "}";
}

void BM_ParseManyNamesIndexed(benchmark::State& state) {
  const std::string text = ManyNames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    JSON::Dismantled<Json> parsed;
    if (!JSON::ParseInto(text, parsed.value) || parsed.value.size() != size_t(state.range(0)))
      state.SkipWithError("parse failed");
  }
}

void BM_ParseManyNamesLibrary(benchmark::State& state) {
  const std::string text = ManyNames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || parsed.size() != size_t(state.range(0))) state.SkipWithError("parse failed");
  }
}

}  // namespace

BENCHMARK(BM_ParseManyNamesIndexed)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseManyNamesLibrary)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToJSONWritten)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToJSONTreeBefore)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDismantled)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDestroyedBefore)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

QOR_BENCHMARK_MAIN()
