// Native script calls by the size and shape of their arguments: a function
// that does nothing with arguments of the calling world, wide (one array of
// numbers) or nested (arrays of arrays of strings, or a chain of
// single-element arrays), beside the same arguments of another world (which
// the call copies) and a getter with one argument. And the text of arrays
// shared through chains of single-element arrays. Every figure checks what
// the call gave before it counts; a wrong result ends the run with a
// non-zero code.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchMain.h"
#include "ESWorld.h"

namespace {

ES::String* NoWork(ES::Array& arguments) { return ES::String::NewPtr(arguments.GetWorld(), "none"); }

std::unique_ptr<ES::World> CallingWorld() {
  auto world = std::make_unique<ES::World>();
  ES::Namespace* space = world->GetModuleObject("Bench", 5, nullptr)->GetNamespace();
  space->AddFunction("ES::String*", "NoWork", &NoWork, "ES::Array&");
  space->Commit();
  return world;
}

enum Shape { Wide, Tree, Chain };

// The arguments of a call, made in world: Wide is [0, 1, ..., count-1];
// Tree is [[s, ..., s], ...], side arrays of side strings (count = side *
// side); Chain is [[...[s]...]], count arrays deep.
ES::Array* Arguments(ES::World& world, Shape shape, int count) {
  ES::Array* arguments = ES::Array::NewPtr(&world);
  switch (shape) {
    case Wide:
      for (int i = 0; i < count; ++i) arguments->Push(ES::Number::NewPtr(&world, i));
      break;
    case Tree: {
      int side = 1;
      while (side * side < count) ++side;
      for (int i = 0; i < side; ++i) {
        ES::Array* inner = ES::Array::NewPtr(&world);
        for (int j = 0; j < side; ++j) inner->Push(ES::String::NewPtr(&world, "text"));
        arguments->Push(inner);
      }
      break;
    }
    case Chain: {
      ES::Array* chain = ES::Array::NewPtr(&world);
      chain->Push(ES::String::NewPtr(&world, "text"));
      for (int i = 1; i < count; ++i) {
        ES::Array* outer = ES::Array::NewPtr(&world);
        outer->Push(chain);
        chain = outer;
      }
      arguments->Push(chain);
      break;
    }
  }
  return arguments;
}

void Call(benchmark::State& state, Shape shape, bool own) {
  std::unique_ptr<ES::World> world = CallingWorld();
  ES::World other;
  ES::Array* arguments = Arguments(own ? *world : other, shape, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto result = world->Call("Bench", "NoWork", *arguments);
    if (!result || result->ToText() != "none") {
      state.SkipWithError("the call gave no result");
      break;
    }
    benchmark::DoNotOptimize(&result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CallOwnWide(benchmark::State& state) { Call(state, Wide, true); }
void BM_CallOwnTree(benchmark::State& state) { Call(state, Tree, true); }
void BM_CallOwnChain(benchmark::State& state) { Call(state, Chain, true); }
void BM_CallOtherWorldWide(benchmark::State& state) { Call(state, Wide, false); }
void BM_CallOtherWorldTree(benchmark::State& state) { Call(state, Tree, false); }
BENCHMARK(BM_CallOwnWide)->Arg(1)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallOwnTree)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallOwnChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallOtherWorldWide)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallOtherWorldTree)->Arg(10000)->Unit(benchmark::kMicrosecond);

// levels of [chain, chain], each chain 1,000 single-element arrays deep
// holding the level below; the lowest level is ["x"].
void BM_TextOfSharedChains(benchmark::State& state) {
  ES::World world;
  const int levels = static_cast<int>(state.range(0));
  ES::Array* level = ES::Array::NewPtr(&world);
  level->Push(ES::String::NewPtr(&world, "x"));
  for (int l = 0; l < levels; ++l) {
    ES::Array* chain = level;
    for (int i = 0; i < 1000; ++i) {
      ES::Array* outer = ES::Array::NewPtr(&world);
      outer->Push(chain);
      chain = outer;
    }
    level = ES::Array::NewPtr(&world);
    level->Push(chain);
    level->Push(chain);
  }
  const size_t expected = (size_t{2} << levels) - 1;  // 2^levels x and their commas
  for (auto _ : state) {
    const std::string text = level->ToText();
    if (text.size() != expected) {
      state.SkipWithError("wrong text");
      break;
    }
  }
}
BENCHMARK(BM_TextOfSharedChains)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

QOR_BENCHMARK_MAIN();
