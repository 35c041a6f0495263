// The JSON reader on wide objects: an object of 100,000 members beside the
// same members each in an object of its own, in an array; and an object
// whose keys the standard library's string hash gives one value beside
// keys of the same length that it spreads. The writer's Add and the
// reader's reads by key on objects of 10,000 and 100,000 members, beside
// the JSON library's own object (its sorted map) and beside what the
// streams did before, the library's ordered object searched key by key.
// Every figure checks what was read before it counts; a wrong read ends
// the run with a non-zero code.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// Who does the work of a row: the streams, the JSON library's object, or
// the library's ordered object searched member by member (the streams'
// way before).
enum Impl { kStreams = 0, kLibrary = 1, kOrderedSearch = 2 };

const char* ImplLabel(int impl) {
  return impl == kStreams ? "streams" : impl == kLibrary ? "JSON library (peer)" : "ordered search (before)";
}

std::vector<std::string> MemberKeys(int count) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) keys.push_back("m" + std::to_string(i));
  return keys;
}

// Adds count members, then each again with a new value (in place), and
// writes the object out.
void BM_WriterAdd(benchmark::State& state) {
  const int impl = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const std::vector<std::string> keys = MemberKeys(count);
  const std::string last = "\"" + keys.back() + "\":" + std::to_string(-(count - 1));
  for (auto _ : state) {
    std::string text;
    if (impl == kStreams) {
      JSON::JOStream out;
      for (int i = 0; i < count; ++i) out.Add(keys[i].c_str(), i);
      for (int i = 0; i < count; ++i) out.Add(keys[i].c_str(), -i);
      text = out.Stringify().str();
    } else if (impl == kLibrary) {
      nlohmann::json out = nlohmann::json::object();
      for (int i = 0; i < count; ++i) out[keys[i]] = i;
      for (int i = 0; i < count; ++i) out[keys[i]] = -i;
      text = out.dump();
    } else {
      nlohmann::ordered_json out = nlohmann::ordered_json::object();
      for (int i = 0; i < count; ++i) out[keys[i].c_str()] = i;
      for (int i = 0; i < count; ++i) out[keys[i].c_str()] = -i;
      text = out.dump();
    }
    state.PauseTiming();
    if (text.find(last) == std::string::npos || text.size() < static_cast<size_t>(count) * 4)
      Fail("the written object is not what was added");
    state.ResumeTiming();
  }
  state.SetLabel(ImplLabel(impl));
}
BENCHMARK(BM_WriterAdd)
    ->ArgNames({"impl", "members"})
    ->Args({kStreams, 10000})
    ->Args({kLibrary, 10000})
    ->Args({kOrderedSearch, 10000})
    ->Args({kStreams, 100000})
    ->Args({kLibrary, 100000})
    ->Args({kOrderedSearch, 100000})
    ->Unit(benchmark::kMillisecond);

// Reads every member of a parsed object by its key, and as many absent
// keys.
void BM_ReadByKey(benchmark::State& state) {
  const int impl = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const std::vector<std::string> keys = MemberKeys(2 * count);
  const std::string text = Members(count, false);
  JSON::JIStream stream;
  if (!stream.Parse(QORUnicodeString(text))) Fail("not parsed");
  const nlohmann::json library = nlohmann::json::parse(text);
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(text);
  for (auto _ : state) {
    long long sum = 0;
    int absent = 0;
    if (impl == kStreams) {
      for (int i = 0; i < count; ++i) sum += stream.ReadInteger(keys[i].c_str());
      for (int i = count; i < 2 * count; ++i) absent += !stream.Exist(keys[i].c_str());
    } else if (impl == kLibrary) {
      for (int i = 0; i < count; ++i) sum += library.find(keys[i])->get<int>();
      for (int i = count; i < 2 * count; ++i) absent += library.find(keys[i]) == library.end();
    } else {
      for (int i = 0; i < count; ++i) sum += ordered.find(keys[i].c_str())->get<int>();
      for (int i = count; i < 2 * count; ++i) absent += ordered.find(keys[i].c_str()) == ordered.end();
    }
    state.PauseTiming();
    if (sum != static_cast<long long>(count) * (count - 1) / 2 || absent != count) Fail("a read by key went wrong");
    state.ResumeTiming();
  }
  state.SetLabel(ImplLabel(impl));
}
BENCHMARK(BM_ReadByKey)
    ->ArgNames({"impl", "members"})
    ->Args({kStreams, 10000})
    ->Args({kLibrary, 10000})
    ->Args({kOrderedSearch, 10000})
    ->Args({kStreams, 100000})
    ->Args({kLibrary, 100000})
    ->Args({kOrderedSearch, 100000})
    ->Unit(benchmark::kMillisecond);

// A command's answer as the commands build it: a list of count writers of a
// few members each, put into a writer, which is copied, written out and
// let go; and a text with a list of count objects parsed and let go.
void BM_AnswerBuiltAndParsed(benchmark::State& state) {
  const bool parse = state.range(0) != 0;
  const int count = static_cast<int>(state.range(1));
  std::string text;
  if (parse) {
    JSON::JOStream answer;
    std::vector<JSON::JOStream> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      list[static_cast<size_t>(i)].Add("id", std::to_string(i).c_str());
      list[static_cast<size_t>(i)].Add("names", std::vector<QORUnicodeString>{"a", "b"});
    }
    answer.Add("list", list);
    text = answer.Stringify().str();
  }
  size_t size = 0;
  for (auto _ : state) {
    if (parse) {
      JSON::JIStream stream;
      if (!stream.Parse(QORUnicodeString(text))) Fail("not parsed");
      size = stream.ReadObjects("list").size();
    } else {
      std::vector<JSON::JOStream> list(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) {
        list[static_cast<size_t>(i)].Add("id", std::to_string(i).c_str());
        list[static_cast<size_t>(i)].Add("names", std::vector<QORUnicodeString>{"a", "b"});
      }
      JSON::JOStream answer;
      answer.Add("list", list);
      const JSON::JOStream copy(answer);
      size = copy.Stringify().str().size();
    }
    if (size == 0) Fail("nothing built");
  }
  state.SetLabel(parse ? "a list parsed and let go" : "a list of writers nested, copied, written, let go");
}
BENCHMARK(BM_AnswerBuiltAndParsed)
    ->ArgNames({"parse", "objects"})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

QOR_BENCHMARK_MAIN()
