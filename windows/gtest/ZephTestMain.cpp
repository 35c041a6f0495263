// Entry point of the Windows test programs. Output goes out in binary mode: the
// C runtime's text mode would end every line with CR LF, and test discovery on
// the Linux side reads the test names from that output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
