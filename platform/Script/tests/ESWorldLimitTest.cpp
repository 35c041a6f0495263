// Native calls while memory runs out, under a memory limit of the program's
// own: a call whose function, copy or end finds no memory gives no result or
// its result, never an exception, and leaves the world whole (its arguments
// read as before or as the function left them, later calls free what they
// made).
#define QOR_ALLOCATION_LIMIT_DEFINE
#include <gtest/gtest.h>

#include <string>

#include "ESWorld.h"
#include "QORAllocationLimit.h"

namespace {

// Makes garbage (a cycle and a nested array), leaves a new array in
// element 0 of its arguments and gives a text.
ES::String* MakeAndLeave(ES::Array& arguments) {
  ES::World* world = arguments.GetWorld();
  for (int i = 0; i < 10; ++i) {
    ES::Array* cycle = ES::Array::NewPtr(world);
    cycle->Push(cycle);
    cycle->Push(ES::String::NewPtr(world, "garbage"));
  }
  ES::Array* left = ES::Array::NewPtr(world);
  left->Push(ES::String::NewPtr(world, "left"));
  arguments.Replace(0, left);
  return ES::String::NewPtr(world, "done");
}
ES::String* Nothing(ES::Array& arguments) { return ES::String::NewPtr(arguments.GetWorld(), "nothing"); }

TEST(WorldLimitTest, CallsThatRunOutOfMemoryLeaveTheWorldWhole) {
  ES::World world;
  ES::Namespace* space = world.GetModuleObject("Test", 4, nullptr)->GetNamespace();
  ASSERT_TRUE(space->AddFunction("ES::String*", "MakeAndLeave", &MakeAndLeave, "ES::Array&"));
  ASSERT_TRUE(space->AddFunction("ES::String*", "Nothing", &Nothing, "ES::Array&"));
  ASSERT_TRUE(space->Commit());
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "arguments of the calling world" : "arguments of another world");
    ES::World other;
    ES::World& made = own ? world : other;
    bool succeeded = false;
    size_t attempts = 0;
    for (size_t bytes = 0; !succeeded; bytes += 32, ++attempts) {
      ASSERT_LT(bytes, size_t{1} << 20) << "the call never succeeded";
      ES::Array* arguments = ES::Array::NewPtr(&made);
      arguments->Push(ES::String::NewPtr(&made, "given"));
      const size_t before = world.GetValueCountForTest();
      {
        qortest::AllocationLimit limit(bytes);
        ES::Handle result;
        EXPECT_NO_THROW(result = world.Call("Test", "MakeAndLeave", *arguments));
        succeeded = result && result->ToText() == "done";
      }
      // What the arguments hold reads as given or as left.
      const std::string text = arguments->ToText();
      if (own)
        EXPECT_TRUE(text == "given" || text == "left") << text << " at " << bytes;
      else
        EXPECT_EQ(text, "given") << bytes;
      // The garbage goes with the call, or with the next one when the call
      // could not free it: only what the function left stays.
      ASSERT_NE(world.Call("Test", "Nothing", *arguments), nullptr);
      EXPECT_EQ(world.GetValueCountForTest(), before + (own && text == "left" ? 2 : 0)) << bytes;
    }
    EXPECT_GT(attempts, 1u);
    // Later calls free what they made.
    ES::Array* arguments = ES::Array::NewPtr(&world);
    arguments->Push(ES::String::NewPtr(&world, "given"));
    const size_t before = world.GetValueCountForTest();
    ASSERT_NE(world.Call("Test", "MakeAndLeave", *arguments), nullptr);
    EXPECT_EQ(world.GetValueCountForTest(), before + 2);
    EXPECT_EQ(arguments->ToText(), "left");
  }
}

}  // namespace
