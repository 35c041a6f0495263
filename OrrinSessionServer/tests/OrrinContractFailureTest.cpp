// The contract failure: its report's first lines and the exception it throws.
#include <gtest/gtest.h>

#include <string>

#include "QORContractProgException.h"

namespace {

// Calls the raising function and hands its exception to the test by value, as a copy of the one
// caught.
QORContractProgException Raise(const char* message, const char* file, int line) {
  try {
    RaiseContractFailure(message, file, line);
  } catch (const QORContractProgException& e) {
    return e;
  }
  // Reached only if the call returned. The failure is recorded without ending the test, so a blank
  // exception is returned for the caller's checks.
  ADD_FAILURE() << "RaiseContractFailure returned";
  return QORContractProgException("", "", 0);
}

TEST(RaiseContractFailure, ReportStartsWithMessageFileAndLine) {
  const struct {
    const char* message;
    const char* file;
    int line;
    const char* head;
  } rows[] = {
      {"m", "f", 7, "Exception: m\nFile: f\nLine: 7\n"},
      {"ViewModelsMustBeDeletedFirst", "OrrinEngOpenSaveServices", 480,
       "Exception: ViewModelsMustBeDeletedFirst\nFile: OrrinEngOpenSaveServices\nLine: 480\n"},
      {"", "", -3, "Exception: \nFile: \nLine: -3\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.head);
    const QORContractProgException e = Raise(row.message, row.file, row.line);
    const std::string text = e.GetText().str();
    // Searching back from position 0 can match only at the start, so this is a prefix test; the
    // frames that follow vary and are left open.
    ASSERT_EQ(text.rfind(row.head, 0), 0u) << text;
    EXPECT_EQ(e.GetFile(), row.file);  // the raising source's own text, not a copy
    EXPECT_EQ(e.GetLine(), row.line);
  }
}

TEST(RaiseContractFailure, ReportEndsWithTheFramesOfTheRaisingPoint) {
  const std::string head = "Exception: m\nFile: f\nLine: 7\n";
  const std::string text = Raise("m", "f", 7).GetText().str();
  // Equal sizes would mean that the report stops after the line number.
  ASSERT_GT(text.size(), head.size()) << "no call stack after the head";
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find("\n\n"), std::string::npos) << "an empty frame line";
}

TEST(QORContractProgException, CopiesKeepTheReport) {
  const QORContractProgException original("Exception: m\n", "file", 3);
  QORContractProgException copy = original;
  EXPECT_EQ(copy.GetText(), original.GetText());
  // Compares the characters, not the pointers as EXPECT_EQ would for C strings.
  EXPECT_STREQ(copy.GetFile(), "file");
  EXPECT_EQ(copy.GetLine(), 3);
  const QORContractProgException& asBase = copy;
  EXPECT_EQ(asBase.GetText().str(), "Exception: m\n");
}

}  // namespace
