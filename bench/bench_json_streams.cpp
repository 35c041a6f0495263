// The JSON reader on wide objects: an object of 100,000 members beside the
// same members each in an object of its own, in an array; and an object
// whose keys the standard library's string hash gives one value beside
// keys of the same length that it spreads. Every figure
// checks what was read before it counts; a wrong read ends the run with a
// non-zero code.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "JSONStreams.h"
#include "QORHashCollisions.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_json_streams: %s\n", what.c_str());
  std::exit(1);
}

// {"m0":0,"m1":1,...} or {"array":[{"m0":0},{"m1":1},...]}.
std::string Members(int count, bool inArray) {
  std::string text = inArray ? R"({"array":[)" : "{";
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    if (inArray) text += '{';
    text += "\"m" + std::to_string(i) + "\":" + std::to_string(i);
    if (inArray) text += '}';
  }
  return text + (inArray ? "]}" : "}");
}

// Counts the members the walk is given.
struct Counter : JSON::JVisitor {
  using JSON::JVisitor::Visit;
  bool Visit(const QORUnicodeString&, double) override {
    ++members;
    return true;
  }
  size_t members = 0;
};

void BM_WideObject(benchmark::State& state) {
  const bool inArray = state.range(0) != 0;
  const int count = static_cast<int>(state.range(1));
  const std::string text = Members(count, inArray);
  const std::string last = "m" + std::to_string(count - 1);
  for (auto _ : state) {
    JSON::JIStream stream;
    if (!stream.Parse(QORUnicodeString(text))) Fail("not parsed");
    state.PauseTiming();
    if (inArray) {
      const std::vector<JSON::JIStream> objects = stream.ReadObjects("array");
      if (objects.size() != static_cast<size_t>(count) ||
          objects.back().ReadInteger(last.c_str()) != count - 1)
        Fail("the array's objects are not what the text holds");
    } else {
      Counter counter;
      if (!stream.Apply(counter) || counter.members != static_cast<size_t>(count) ||
          stream.ReadInteger(last.c_str()) != count - 1)
        Fail("the object's members are not what the text holds");
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetLabel(inArray ? "in an array (peer)" : "members of one object");
}
BENCHMARK(BM_WideObject)
    ->ArgNames({"inArray", "members"})
    ->Args({1, 10000})
    ->Args({0, 10000})
    ->Args({1, 100000})
    ->Args({0, 100000})
    ->Unit(benchmark::kMillisecond);

// An object of count members whose keys share one standard hash value, or
// the same keys with their last byte changed.
void BM_KeysOfOneHash(benchmark::State& state) {
  const bool oneHash = state.range(0) != 0;
  const int count = static_cast<int>(state.range(1));
  std::vector<std::string> keys = qortest::KeysOfOneStdHash(static_cast<size_t>(count));
  if (!oneHash)
    for (std::string& key : keys) key.back() = key.back() == 'x' ? 'y' : 'x';
  if (oneHash != qortest::ShareOneStdHash(keys)) Fail("the keys are not what the row needs");
  std::string text = "{";
  for (int i = 0; i < count; ++i)
    text += (i ? "," : "") + qortest::JsonString(keys[i]) + ":" + std::to_string(i);
  text += "}";
  for (auto _ : state) {
    JSON::JIStream stream;
    if (!stream.Parse(QORUnicodeString(text))) Fail("not parsed");
    state.PauseTiming();
    Counter counter;
    if (!stream.Apply(counter) || counter.members != static_cast<size_t>(count) ||
        stream.ReadInteger(keys.back().c_str()) != count - 1)
      Fail("the object's members are not what the text holds");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetLabel(oneHash ? "keys of one hash value" : "spread keys (peer)");
}
BENCHMARK(BM_KeysOfOneHash)
    ->ArgNames({"oneHash", "members"})
    ->Args({0, 2000})
    ->Args({1, 2000})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

QOR_BENCHMARK_MAIN()
