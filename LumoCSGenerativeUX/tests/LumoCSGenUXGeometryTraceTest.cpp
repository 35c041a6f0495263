// Assertion printout of the geometry services, with both trace switches set
// as the library loads: a null path, and a null body where one is needed,
// each print one line naming the services' source file.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "LumoCSGenUXGeometryServices.h"
#include "QORPathElement.h"

namespace {

std::regex Line(const char* message) {
  return std::regex(std::string(R"(>> ASSERTION FAILED )") + message +
                    R"( : \[File: LumoCSGenUXGeometryServices\.cpp : [ 0-9]{3}[0-9]+\]\.<<\n)");
}

TEST(LumoCSGenUXGeometryTrace, NullInputsPrintTheirCheck) {
  QORBody_var body;
  testing::internal::CaptureStdout();
  LumoCSGenUXGeometryServices::GetBodyFromPathElement(nullptr, body);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(printed, Line("Pointer NULL"))) << printed;

  QORPathElement* raw = new QORPathElement;
  QORBaseUnknown* element = new QORBaseUnknown;
  raw->AddChildElement(element);
  element->Release();
  testing::internal::CaptureStdout();
  LumoCSGenUXGeometryServices::GetBodyFromPathElement(raw, body);
  printed = testing::internal::GetCapturedStdout();
  raw->Release();
  EXPECT_FALSE(body);
  EXPECT_TRUE(std::regex_match(printed, Line("Handler NULL"))) << printed;

  short dimension = 5;
  testing::internal::CaptureStdout();
  LumoCSGenUXGeometryServices::GetDimensionFromBody(nullptr, dimension);
  printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(dimension, -1);
  EXPECT_TRUE(std::regex_match(printed, Line("Handler NULL"))) << printed;
}

}  // namespace
