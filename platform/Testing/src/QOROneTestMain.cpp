// The main of a program that holds one test of a larger source file: the
// test named by QOR_ONE_TEST runs alone, in a process of its own, for state
// that the runtime keeps for the whole process.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Before the command line, so that listing shows only this test too.
  GTEST_FLAG_SET(filter, QOR_ONE_TEST);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
