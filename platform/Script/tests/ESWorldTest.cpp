// The script world: what a native call leaves in its arguments, arguments
// of another world, and values nested deep or holding themselves, through
// the world's own calls.
#include <gtest/gtest.h>

#include <functional>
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

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ES::Namespace* space = world_.GetModuleObject("Test", 4, nullptr)->GetNamespace();
    for (const auto& [name, function] : {std::pair{"LeaveNewArray", &LeaveNewArray},
                                         {"LeaveNewObject", &LeaveNewObject},
                                         {"FillHeldArray", &FillHeldArray},
                                         {"FillDeeplyHeldObject", &FillDeeplyHeldObject},
                                         {"CheckWorldsAndFill", &CheckWorldsAndFill},
                                         {"Print", &Print}})
      ASSERT_TRUE(space->AddFunction("ES::String*", name, function, "ES::Array&"));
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
    ES::Value* result = world_.Call("Test", row.function, *arguments);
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
  ES::Value* result = world_.Call("Test", "CheckWorldsAndFill", *arguments);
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
      ES::Value* result = world_.Call("Test", "Print", *arguments);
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

}  // namespace
