#include <gtest/gtest.h>

#include <cstring>

#include "QORStackTrace.h"

TEST(QORStackTrace, CapturesTheCallingThreadsFrames) {
  QORStackTrace trace;
  EXPECT_EQ(trace.GetDepth(), 0);
  ASSERT_EQ(trace.Capture(), S_OK);
  // This test, the test framework and main lie below the capture.
  ASSERT_GT(trace.GetDepth(), 3);
  for (int i = 0; i < trace.GetDepth(); ++i) {
    SCOPED_TRACE(i);
    char buffer[1024];
    EXPECT_GE(trace.GetFrame(i, buffer, sizeof buffer), 0);
    EXPECT_GT(std::strlen(buffer), 0u);
  }
}

// Reporters skip their own frames by count, so the capture itself must be
// frame 0 even when a sanitizer wraps backtrace.
TEST(QORStackTrace, FrameZeroIsTheCaptureItself) {
  QORStackTrace trace;
  ASSERT_EQ(trace.Capture(), S_OK);
  char frame[1024];
  ASSERT_GE(trace.GetFrame(0, frame, sizeof frame), 0);
  EXPECT_NE(std::strstr(frame, "QORStackTrace7Capture"), nullptr) << frame;
}

TEST(QORStackTrace, FrameTextIsCutToTheBuffer) {
  QORStackTrace trace;
  ASSERT_EQ(trace.Capture(), S_OK);
  char full[1024];
  ASSERT_EQ(trace.GetFrame(0, full, sizeof full), S_OK);
  ASSERT_GT(std::strlen(full), 4u);
  char small[5];
  EXPECT_EQ(trace.GetFrame(0, small, sizeof small), S_FALSE);
  EXPECT_EQ(std::strlen(small), 4u);
  EXPECT_EQ(std::strncmp(small, full, 4), 0);
}

TEST(QORStackTrace, BadFrameRequestsLeaveTheBufferAlone) {
  QORStackTrace trace;
  ASSERT_EQ(trace.Capture(), S_OK);
  struct Row {
    const char* name;
    int index;
    bool nullBuffer;
    size_t size;
  };
  const Row rows[] = {
      {"negative index", -1, false, 8},
      {"index at depth", trace.GetDepth(), false, 8},
      {"null buffer", 0, true, 8},
      {"empty buffer", 0, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    char buffer[8] = "keep";
    EXPECT_EQ(trace.GetFrame(r.index, r.nullBuffer ? nullptr : buffer, r.size), E_INVALIDARG);
    EXPECT_STREQ(buffer, "keep");
  }
}
