// Assertion printout of the services library under one setting of the trace
// switches, which ctest puts in the environment before the library loads.
// LUMO_TRACE_EXPECT_PRINT says whether that setting turns the printout on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "LumoCSGenUXOperationServices.h"

namespace {

std::string FailCheck() {
  JSON::JIStream input;
  EXPECT_TRUE(input.Parse(R"({"k":"v"})"));
  JSON::JOStream output;
  testing::internal::CaptureStdout();
  const HRESULT hr = LumoCSGenUXOperationServices::CopyJSONString(input, output, QORUnicodeString());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_TRUE(output.Empty());  // execution goes on, and adds nothing
  return printed;
}

TEST(LumoCSGenUXTraceSwitch, AFailedCheckPrintsOnlyWhenBothSwitchesWereSetAtLoad) {
  const std::string printed = FailCheck();
  if (LUMO_TRACE_EXPECT_PRINT) {
    EXPECT_TRUE(std::regex_match(
        printed,
        std::regex(
            R"(>> ASSERTION FAILED Bool False : \[File: LumoCSGenUXOperationServices\.cpp : [ 0-9]{3}[0-9]+\]\.<<\n)")))
        << printed;
  } else {
    EXPECT_EQ(printed, "");
  }
}

TEST(LumoCSGenUXTraceSwitch, SwitchesSetAfterLoadingChangeNothing) {
  ASSERT_EQ(setenv("QORYMTCSDEBUG", "1", 1), 0);
  ASSERT_EQ(setenv("TESMOOUTPUT", "1", 1), 0);
  EXPECT_EQ(FailCheck().empty(), !LUMO_TRACE_EXPECT_PRINT);
  ASSERT_EQ(unsetenv("QORYMTCSDEBUG"), 0);
  ASSERT_EQ(unsetenv("TESMOOUTPUT"), 0);
  EXPECT_EQ(FailCheck().empty(), !LUMO_TRACE_EXPECT_PRINT);
}

TEST(LumoCSGenUXTraceSwitch, APassedCheckNeverPrints) {
  JSON::JIStream input;
  ASSERT_TRUE(input.Parse(R"({"k":"v"})"));
  JSON::JOStream output;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LumoCSGenUXOperationServices::CopyJSONString(input, output, "k"), S_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
