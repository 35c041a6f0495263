// The script world: what a native call leaves in its arguments, arguments
// of another world, and values nested deep or holding themselves, through
// the world's own calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "ESWorld.h"

namespace {

// The argument layout of the output tests: [box], box = [object].
ES::Array* BoxedArguments(ES::World& world) {
  ES::Array* arguments = ES::Array::NewPtr(&world);
  ES::Array* box = ES::Array::NewPtr(&world);
  box->Push(ES::Object::NewPtr(&world));
  arguments->Push(box);
  return arguments;
}
ES::Array* Box(ES::Array& arguments) { return static_cast<ES::Array*>(arguments[0]); }
ES::Object* BoxedObject(ES::Array& arguments) { return static_cast<ES::Object*>((*Box(arguments))[0]); }

ES::String* Nested(ES::Array& arguments) { return ES::String::NewPtr(arguments.GetWorld(), "nested"); }
// Values the call makes and leaves nowhere.
void MakeGarbage(ES::Array& arguments) {
  ES::Array* garbage = ES::Array::NewPtr(arguments.GetWorld());
  garbage->Push(ES::String::NewPtr(arguments.GetWorld(), "garbage"));
}
ES::String* Done(ES::Array& arguments) {
  MakeGarbage(arguments);
  return ES::String::NewPtr(arguments.GetWorld(), "done");
}

ES::String* LeaveNewArray(ES::Array& arguments) {
  ES::Array* inner = ES::Array::NewPtr(arguments.GetWorld());
  inner->Push(Nested(arguments));
  arguments.Replace(0, inner);
  return Done(arguments);
}
ES::String* LeaveNewObject(ES::Array& arguments) {
  ES::Object* object = ES::Object::NewPtr(arguments.GetWorld());
  object->Set("text", Nested(arguments));
  arguments.Set("out", object);
  return Done(arguments);
}
ES::String* FillHeldArray(ES::Array& arguments) {
  Box(arguments)->Push(Nested(arguments));
  return Done(arguments);
}
ES::String* FillDeeplyHeldObject(ES::Array& arguments) {
  BoxedObject(arguments)->Set("text", Nested(arguments));
  return Done(arguments);
}
// Tells whether every object of the arguments belongs to the world of the
// call, then writes into them.
ES::String* CheckWorldsAndFill(ES::Array& arguments) {
  const bool same = Box(arguments)->GetWorld() == arguments.GetWorld() &&
                    BoxedObject(arguments)->GetWorld() == arguments.GetWorld();
  FillHeldArray(arguments);
  FillDeeplyHeldObject(arguments);
  return ES::String::NewPtr(arguments.GetWorld(), same ? "same" : "other");
}
ES::String* Print(ES::Array& arguments) {
  return ES::String::NewPtr(arguments.GetWorld(), arguments.ToText().c_str());
}
ES::String* ReplaceInBox(ES::Array& arguments) {
  Box(arguments)->Replace(0, Nested(arguments));
  return Done(arguments);
}
// An array a native function reaches other than through its arguments (a
// module's own state).
ES::Array* g_reached = nullptr;
ES::String* FillReachedArray(ES::Array& arguments) {
  ES::Array* inner = ES::Array::NewPtr(arguments.GetWorld());
  inner->Push(Nested(arguments));
  g_reached->Push(inner);
  g_reached->Set("text", Nested(arguments));
  return Done(arguments);
}
ES::String* NoWork(ES::Array& arguments) { return ES::String::NewPtr(arguments.GetWorld(), "none"); }
int Count(ES::Array& arguments) { return arguments.GetLength(); }
// Makes an array that holds itself, and leaves it nowhere.
ES::String* MakeCycle(ES::Array& arguments) {
  ES::Array* cycle = ES::Array::NewPtr(arguments.GetWorld());
  cycle->Push(cycle);
  cycle->Push(ES::String::NewPtr(arguments.GetWorld(), "garbage"));
  return Done(arguments);
}
// Leaves its result in its arguments too.
ES::String* KeepResult(ES::Array& arguments) {
  ES::String* result = ES::String::NewPtr(arguments.GetWorld(), "kept");
  arguments.Set("result", result);
  return result;
}
// Calls NoWork a few times from inside a call, dropping the results, and
// gives the last one's text.
ES::String* CallsInside(ES::Array& arguments) {
  std::string text;
  for (int i = 0; i < 3; ++i) text = arguments.GetWorld()->Call("Test", "NoWork", arguments)->ToText();
  return ES::String::NewPtr(arguments.GetWorld(), text.c_str());
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ES::Namespace* space = world_.GetModuleObject("Test", 4, nullptr)->GetNamespace();
    for (const auto& [name, function] : {std::pair{"LeaveNewArray", &LeaveNewArray},
                                         {"LeaveNewObject", &LeaveNewObject},
                                         {"FillHeldArray", &FillHeldArray},
                                         {"FillDeeplyHeldObject", &FillDeeplyHeldObject},
                                         {"CheckWorldsAndFill", &CheckWorldsAndFill},
                                         {"Print", &Print},
                                         {"ReplaceInBox", &ReplaceInBox},
                                         {"FillReachedArray", &FillReachedArray},
                                         {"NoWork", &NoWork},
                                         {"MakeCycle", &MakeCycle},
                                         {"KeepResult", &KeepResult},
                                         {"CallsInside", &CallsInside}})
      ASSERT_TRUE(space->AddFunction("ES::String*", name, function, "ES::Array&"));
    ASSERT_TRUE(space->AddFunction("int", "Count", &Count, "ES::Array&"));
    ASSERT_TRUE(space->Commit());
  }

  // An array of world nested depth deep ([[...[text]...]]).
  static ES::Array* Deep(ES::World& world, int depth, const char* text) {
    ES::Array* array = ES::Array::NewPtr(&world);
    array->Push(ES::String::NewPtr(&world, text));
    for (int i = 1; i < depth; ++i) {
      ES::Array* outer = ES::Array::NewPtr(&world);
      outer->Push(array);
      array = outer;
    }
    return array;
  }

  // A world that loads the test module, as world_ does.
  static std::unique_ptr<ES::World> CallingWorld() {
    auto world = std::make_unique<ES::World>();
    ES::Namespace* space = world->GetModuleObject("Test", 4, nullptr)->GetNamespace();
    for (const auto& [name, function] : {std::pair{"FillHeldArray", &FillHeldArray},
                                         {"FillDeeplyHeldObject", &FillDeeplyHeldObject},
                                         {"ReplaceInBox", &ReplaceInBox},
                                         {"FillReachedArray", &FillReachedArray}})
      EXPECT_TRUE(space->AddFunction("ES::String*", name, function, "ES::Array&"));
    EXPECT_TRUE(space->Commit());
    return world;
  }

  ES::World world_;
};

constexpr int kDeep = 100000;

TEST_F(WorldTest, NestedOutputsOfANativeCallStayWithTheCallersArray) {
  struct Row {
    const char* function;
    std::function<std::string(ES::Array&)> output;
    size_t kept;  // values the call leaves: its outputs and its result
  };
  const Row rows[] = {
      {"LeaveNewArray", [](ES::Array& a) { return a[0]->ToText(); }, 3},
      {"LeaveNewObject",
       [](ES::Array& a) { return static_cast<ES::Object*>(a.Get("out"))->Get("text")->ToText(); }, 3},
      {"FillHeldArray", [](ES::Array& a) { return (*Box(a))[1]->ToText(); }, 2},
      {"FillDeeplyHeldObject", [](ES::Array& a) { return BoxedObject(a)->Get("text")->ToText(); }, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    ES::Array* arguments = BoxedArguments(world_);
    const size_t before = world_.GetValueCountForTest();
    ES::Handle result = world_.Call("Test", row.function, *arguments);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(world_.GetValueCountForTest(), before + row.kept);
    // Values made afterwards take the place of anything the call freed.
    for (int i = 0; i < 200; ++i) ES::Array::NewPtr(&world_)->Push(ES::String::NewPtr(&world_, "later"));
    EXPECT_EQ(row.output(*arguments), "nested");
    EXPECT_EQ(result->ToText(), "done");
  }
}

TEST_F(WorldTest, ArgumentsOfAnotherWorldReachTheCallAsACopyAtEveryDepth) {
  ES::World other;
  ES::Array* arguments = BoxedArguments(other);
  const size_t otherBefore = other.GetValueCountForTest();
  const size_t before = world_.GetValueCountForTest();
  ES::Handle result = world_.Call("Test", "CheckWorldsAndFill", *arguments);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->ToText(), "same");
  EXPECT_EQ(world_.GetValueCountForTest(), before + 1);
  // The other world's values keep what they held.
  EXPECT_EQ(other.GetValueCountForTest(), otherBefore);
  EXPECT_EQ(Box(*arguments)->GetLength(), 1);
  EXPECT_FALSE(BoxedObject(*arguments)->Get("text")->IsValued());
}

TEST_F(WorldTest, SelfContainingAndDeepArraysPrintAsScriptsPrintThem) {
  ES::Array* cycle = ES::Array::NewPtr(&world_);
  cycle->Push(ES::String::NewPtr(&world_, "a"));
  cycle->Push(cycle);
  cycle->Push(ES::String::NewPtr(&world_, "b"));
  ES::Array* first = ES::Array::NewPtr(&world_);
  ES::Array* second = ES::Array::NewPtr(&world_);
  first->Push(ES::String::NewPtr(&world_, "a"));
  first->Push(second);
  second->Push(ES::String::NewPtr(&world_, "b"));
  second->Push(first);
  ES::Array* shared = Deep(world_, 1, "s");
  ES::Array* twice = ES::Array::NewPtr(&world_);
  twice->Push(shared);
  twice->Push(world_.Undefined());
  twice->Push(shared);
  const std::pair<ES::Array*, const char*> rows[] = {
      {cycle, "a,,b"}, {first, "a,b,"}, {second, "b,a,"}, {twice, "s,,s"}, {Deep(world_, kDeep, "x"), "x"}};
  for (const auto& [array, text] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(array->ToText(), text);
  }
}

TEST_F(WorldTest, CopiesKeepCyclesSharingAndDepth) {
  ES::World other;
  ES::Array* cycle = ES::Array::NewPtr(&world_);
  ES::String* text = ES::String::NewPtr(&world_, "t");
  cycle->Push(text);
  cycle->Push(cycle);
  cycle->Push(text);
  cycle->Set("self", cycle);
  ES::Array* copy = cycle->CopyFor(&other);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetWorld(), &other);
  EXPECT_EQ((*copy)[1], copy);
  EXPECT_EQ(copy->Get("self"), copy);
  EXPECT_NE((*copy)[0], text);
  EXPECT_EQ((*copy)[0], (*copy)[2]);
  EXPECT_EQ((*copy)[0]->ToText(), "t");

  ES::Array* deep = Deep(world_, kDeep, "x")->CopyFor(&other);
  int depth = 1;
  for (ES::Array* a = deep; (*a)[0]->GetKind() == ES::Value::Kind::Array;
       a = static_cast<ES::Array*>((*a)[0])) {
    ASSERT_EQ(a->GetWorld(), &other);
    ++depth;
  }
  EXPECT_EQ(depth, kDeep);
}

TEST_F(WorldTest, CallsTakeSelfContainingAndDeepArguments) {
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "arguments of the calling world" : "arguments of another world");
    ES::World other;
    ES::World& made = own ? world_ : other;
    ES::Array* cycle = ES::Array::NewPtr(&made);
    cycle->Push(ES::String::NewPtr(&made, "0,1"));
    cycle->Push(cycle);
    ES::Array* deep = ES::Array::NewPtr(&made);
    deep->Push(Deep(made, kDeep, "0,1"));
    for (const auto& [arguments, text] : {std::pair{cycle, "0,1,"}, {deep, "0,1"}}) {
      SCOPED_TRACE(text);
      ES::Handle result = world_.Call("Test", "Print", *arguments);
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->ToText(), text);
    }
  }
}

TEST_F(WorldTest, TextPastTheLimitIsRefused) {
  // Each level holds the one below twice: 2^16 leaves of 1 KiB.
  ES::Array* array = Deep(world_, 1, std::string(1024, 'x').c_str());
  for (int i = 0; i < 16; ++i) {
    ES::Array* outer = ES::Array::NewPtr(&world_);
    outer->Push(array);
    outer->Push(array);
    array = outer;
  }
  EXPECT_THROW(array->ToText(), std::length_error);
  // A native function that prints it gives no result, and leaves nothing.
  ES::Array* arguments = ES::Array::NewPtr(&world_);
  arguments->Push(array);
  const size_t before = world_.GetValueCountForTest();
  EXPECT_EQ(world_.Call("Test", "Print", *arguments), nullptr);
  EXPECT_EQ(world_.GetValueCountForTest(), before);
}

TEST_F(WorldTest, ValuesAStoreGivesAnotherWorldsArrayBelongToThatArraysWorld) {
  struct Row {
    const char* function;
    bool throughArguments;  // else through g_reached
    const char* text;       // what world_'s array prints afterwards
  };
  // A store into an array of world_ that sits inside the arguments reaches
  // a copy of it in the world of the call; one into an array the function
  // reaches otherwise reaches it, as a copy in world_.
  const Row rows[] = {{"FillHeldArray", true, "[object Object]"},
                      {"FillDeeplyHeldObject", true, "[object Object]"},
                      {"ReplaceInBox", true, "[object Object]"},
                      {"FillReachedArray", false, "given,nested"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    ES::Array* box = ES::Array::NewPtr(&world_);
    box->Push(ES::Object::NewPtr(&world_));
    ES::Array* reached = ES::Array::NewPtr(&world_);
    reached->Push(ES::String::NewPtr(&world_, "given"));
    g_reached = reached;
    {
      std::unique_ptr<ES::World> caller = CallingWorld();
      ES::Array* arguments = ES::Array::NewPtr(caller.get());
      arguments->Push(box);
      ASSERT_NE(caller->Call("Test", row.function, *arguments), nullptr);
    }  // the calling world ends with what it made
    g_reached = nullptr;
    ES::Array* kept = row.throughArguments ? box : reached;
    // Reading what world_'s arrays hold touches nothing the calling world freed.
    EXPECT_EQ(kept->ToText(), row.text);
    for (int i = 0; i < kept->GetLength(); ++i) EXPECT_EQ((*kept)[i]->GetWorld(), &world_) << i;
    EXPECT_FALSE(static_cast<ES::Object*>((*box)[0])->Get("text")->IsValued());
    if (!row.throughArguments) {
      EXPECT_EQ(reached->Get("text")->ToText(), "nested");
    }
  }
}

TEST_F(WorldTest, StoresCopyValuesOfAnotherWorldIntoTheArraysWorld) {
  ES::Array* kept = ES::Array::NewPtr(&world_);
  ES::Object* object = ES::Object::NewPtr(&world_);
  {
    ES::World other;
    ES::Array* inner = ES::Array::NewPtr(&other);
    inner->Push(ES::String::NewPtr(&other, "a"));
    inner->Push(inner);
    kept->Push(inner);
    kept->Push(ES::Number::NewPtr(&other, 2));
    kept->Replace(1, ES::Boolean::NewPtr(&other, true));
    object->Set("inner", inner);
    kept->Set("object", object);
  }
  EXPECT_EQ(kept->ToText(), "a,,true");
  ES::Array* copy = static_cast<ES::Array*>((*kept)[0]);
  EXPECT_EQ(copy->GetWorld(), &world_);
  EXPECT_EQ((*copy)[1], copy);
  EXPECT_EQ((*copy)[0]->GetWorld(), &world_);
  EXPECT_EQ((*kept)[1]->GetWorld(), &world_);
  EXPECT_EQ(object->Get("inner")->ToText(), "a,");
  EXPECT_EQ(kept->Get("object"), object);
}

// Levels of [chain, chain], each chain length single-element arrays deep
// holding the level below; the lowest level is ["x"]. Every array is shared
// by the two halves of the level above.
ES::Array* SharedChains(ES::World& world, int levels, int length) {
  ES::Array* level = ES::Array::NewPtr(&world);
  level->Push(ES::String::NewPtr(&world, "x"));
  for (int l = 0; l < levels; ++l) {
    ES::Array* chain = level;
    for (int i = 0; i < length; ++i) {
      ES::Array* outer = ES::Array::NewPtr(&world);
      outer->Push(chain);
      chain = outer;
    }
    level = ES::Array::NewPtr(&world);
    level->Push(chain);
    level->Push(chain);
  }
  return level;
}

TEST_F(WorldTest, SharedArraysAreWalkedOncePerText) {
  constexpr int kLevels = 12;
  constexpr int kLength = 50;
  ES::Array* shared = SharedChains(world_, kLevels, kLength);
  std::string expected = "x";
  for (int l = 0; l < kLevels; ++l) expected = expected + "," + expected;
  const size_t before = world_.GetVisitCountForTest();
  EXPECT_EQ(shared->ToText(), expected);
  // Each array's elements once: 1 + levels * (length + 2).
  const size_t elements = 1 + kLevels * (kLength + 2);
  // (Walked as a tree, the arrays would take 2^levels * length steps; the
  // larger shape below would then take minutes.)
  ASSERT_LE(world_.GetVisitCountForTest() - before, elements);

  // Past the text's limit the walk ends as the text does, having met each
  // array once at most.
  ES::Array* huge = SharedChains(world_, 40, kLength);
  const size_t hugeBefore = world_.GetVisitCountForTest();
  EXPECT_THROW(huge->ToText(), std::length_error);
  EXPECT_LE(world_.GetVisitCountForTest() - hugeBefore, 1 + 40 * (kLength + 2));
}

TEST_F(WorldTest, NumbersPrintAsScriptsPrintThem) {
  const std::pair<double, const char*> rows[] = {
      {0.1, "0.1"},
      {-0.0, "0"},
      {0, "0"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::nan(""), "NaN"},
      {3, "3"},
      {-2.5, "-2.5"},
      {0.5, "0.5"},
      {1.0 / 3, "0.3333333333333333"},
      {123.456, "123.456"},
      {1e15, "1000000000000000"},
      {9007199254740993.0, "9007199254740992"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-1.5e300, "-1.5e+300"},
      {0.000001, "0.000001"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {2147483647, "2147483647"},
  };
  ES::Array* all = ES::Array::NewPtr(&world_);
  std::string joined;
  for (const auto& [number, text] : rows) {
    SCOPED_TRACE(text);
    ES::Number* value = ES::Number::NewPtr(&world_, number);
    EXPECT_EQ(value->ToText(), text);
    all->Push(value);
    joined += (joined.empty() ? "" : ",") + std::string(text);
  }
  EXPECT_EQ(all->ToText(), joined);
}

TEST_F(WorldTest, ACallCostsWhatItMakesNotWhatItsArgumentsHold) {
  constexpr int kWide = 100000;
  ES::Array* wide = ES::Array::NewPtr(&world_);
  for (int i = 0; i < kWide; ++i) wide->Push(ES::Number::NewPtr(&world_, i));
  ES::Array* nested = ES::Array::NewPtr(&world_);
  nested->Push(Deep(world_, kDeep, "x"));
  nested->Push(wide);
  for (const auto& [arguments, name] : {std::pair{wide, "wide"}, {nested, "nested"}})
    for (const char* function : {"NoWork", "Count"}) {
      SCOPED_TRACE(std::string(name) + " " + function);
      const size_t values = world_.GetValueCountForTest();
      const size_t before = world_.GetVisitCountForTest();
      for (int i = 0; i < 10; ++i) ASSERT_NE(world_.Call("Test", function, *arguments), nullptr);
      // Each call meets what it made: its result.
      EXPECT_LE(world_.GetVisitCountForTest() - before, 10u * 2);
      EXPECT_EQ(world_.GetValueCountForTest(), values);
    }
  // Arguments of another world cost their copy, once each call.
  ES::World other;
  ES::Array* foreign = wide->CopyFor(&other);
  const size_t before = world_.GetVisitCountForTest();
  const size_t values = world_.GetValueCountForTest();
  ES::Handle count = world_.Call("Test", "Count", *foreign);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->ToText(), std::to_string(kWide));
  EXPECT_LE(world_.GetVisitCountForTest() - before, 4u * (kWide + 1));
  EXPECT_EQ(world_.GetValueCountForTest(), values + 1);
}

TEST_F(WorldTest, ResultsNothingHoldsAreFreed) {
  ES::Array* arguments = ES::Array::NewPtr(&world_);
  arguments->Push(ES::String::NewPtr(&world_, "0,1"));
  const size_t before = world_.GetValueCountForTest();
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(world_.Call("Test", "NoWork", *arguments)->ToText(), "none");
    ASSERT_EQ(world_.Call("Test", "Count", *arguments)->ToText(), "1");
  }
  EXPECT_EQ(world_.GetValueCountForTest(), before);

  struct Row {
    const char* function;
    size_t heldStay;     // values five calls leave while their results are held
    size_t droppedStay;  // and once the results are dropped
    const char* text;
  };
  // What a call leaves in its arguments stays as long as the world, also
  // once a later call replaced it.
  const Row rows[] = {{"NoWork", 5, 0, "none"},     {"Count", 5, 0, "1"},
                      {"MakeCycle", 5, 0, "done"},  {"CallsInside", 5, 0, "none"},
                      {"KeepResult", 5, 1, "kept"}, {"LeaveNewArray", 15, 10, "done"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    ES::Array* given = ES::Array::NewPtr(&world_);
    given->Push(ES::String::NewPtr(&world_, "0,1"));
    const size_t start = world_.GetValueCountForTest();
    std::vector<ES::Handle> held;
    for (int i = 0; i < 5; ++i) held.push_back(world_.Call("Test", row.function, *given));
    for (const ES::Handle& h : held) {
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->ToText(), row.text);
    }
    EXPECT_EQ(world_.GetValueCountForTest(), start + row.heldStay);
    held.clear();
    EXPECT_EQ(world_.GetValueCountForTest(), start + row.droppedStay);
  }
  // A handle that outlives its world holds nothing.
  ES::Handle outlives;
  {
    std::unique_ptr<ES::World> caller = CallingWorld();
    ES::Array* given = ES::Array::NewPtr(caller.get());
    given->Push(ES::Array::NewPtr(caller.get()));
    outlives = caller->Call("Test", "FillHeldArray", *given);
    ASSERT_NE(outlives, nullptr);
  }
  EXPECT_EQ(outlives, nullptr);
  outlives.reset();
}

}  // namespace
