#include "OrrinCallStack.h"

#include <string>

#include "QORStackTrace.h"

__attribute__((noinline)) QORUnicodeString OrrinCallStackText() {
  // Frame 0 is the capture, 1 this function, 2 the reporting function.
  constexpr int kFirstFrame = 3;
  QORStackTrace trace;
  std::string text;
  if (SUCCEEDED(trace.Capture())) {
    char buffer[1024];
    for (int i = kFirstFrame; i < trace.GetDepth(); ++i) {
      if (FAILED(trace.GetFrame(i, buffer, sizeof buffer))) continue;
      text += buffer;
      text += '\n';
    }
  }
  // A frame cut at the buffer's end may split a character: keep the text valid.
  QORUnicodeString result;
  result.BuildFromUTF8(text.c_str());
  return result;
}
