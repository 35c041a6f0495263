// The main of a program that holds one test of a larger source file: the
// test named by qorOneTest runs alone, in a process of its own, for state
// that the runtime keeps for the whole process. The main is compiled once;
// each program defines qorOneTest in a source of its own.
#include <gtest/gtest.h>

extern const char qorOneTest[];

int main(int argc, char** argv) {
  // Before the command line, so that listing shows only this test too.
  GTEST_FLAG_SET(filter, qorOneTest);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
