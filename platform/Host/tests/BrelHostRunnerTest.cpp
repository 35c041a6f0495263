// Tests of the runner: script lines, the cycle of one command, result lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "BrelHostRunner.h"
#include "HostTestCommands.h"
#include "QORSession.h"

namespace {

BrelCommandRequest Parsed(const std::string& line) {
  BrelCommandRequest request;
  std::string error;
  EXPECT_EQ(BrelHostRunner::ParseRequest(line, request, error), S_OK) << error;
  return request;
}

}  // namespace

TEST(BrelHostRunner, ParsesAScriptLine) {
  const BrelCommandRequest r = Parsed(
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":2,"
      "\"input\":{\"text\":\"hi\",\"n\":1},\"iterative\":true}");
  EXPECT_EQ(r.library, "HostTestCommands");
  EXPECT_EQ(r.command, "HostEcho");
  EXPECT_EQ(r.version, 2);
  EXPECT_TRUE(r.iterative);
  EXPECT_EQ(r.input.ToJSON(), "{\"text\":\"hi\",\"n\":1}");

  const BrelCommandRequest minimal = Parsed("  {\"command\":\"C\",\"version\":-1,\"library\":\"L\"}  ");
  EXPECT_EQ(minimal.version, -1);
  EXPECT_FALSE(minimal.iterative);
  EXPECT_EQ(minimal.input.ToJSON(), "{}");
}

TEST(BrelHostRunner, MalformedLinesSayWhy) {
  struct Case {
    std::string line;
    const char* says;
  } cases[] = {
      {"", "not a JSON object"},
      {"{\"library\":\"L\"", "not a JSON object"},
      {"[1]", "not a JSON object"},
      {"{\"command\":\"C\",\"version\":1}", "\"library\" must be a non-empty text"},
      {"{\"library\":\"\",\"command\":\"C\",\"version\":1}", "\"library\" must be a non-empty text"},
      {"{\"library\":3,\"command\":\"C\",\"version\":1}", "\"library\" must be a non-empty text"},
      {"{\"library\":\"L\",\"version\":1}", "\"command\" must be a non-empty text"},
      {"{\"library\":\"L\",\"command\":\"C\"}", "\"version\" must be an integer"},
      {"{\"library\":\"L\",\"command\":\"C\",\"version\":\"1\"}", "\"version\" must be an integer"},
      {"{\"library\":\"L\",\"command\":\"C\",\"version\":1.5}", "\"version\" must be an integer"},
      {"{\"library\":\"L\",\"command\":\"C\",\"version\":4294967297}", "\"version\" must be an integer"},
      {"{\"library\":\"L\",\"command\":\"C\",\"version\":1,\"iterative\":1}",
       "\"iterative\" must be true or false"},
      {"{\"library\":\"L\",\"command\":\"C\",\"version\":1,\"input\":[]}", "\"input\" must be a JSON object"},
      {"{\"library\":\"L\",\"command\":\"C\",\"version\":1,\"input\":{\"a\":null}}",
       "\"input\": parameter \"a\""},
      {"{\"library\":\"L\",\"command\":\"C\",\"versoin\":1}", "unknown key \"versoin\""},
      {"{\"library\":\"L\",\"command\":\"C\",\"version\":1,\"input\":" + std::string(400, '[') +
           std::string(400, ']') + "}",
       "nesting deeper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 80));
    BrelCommandRequest request;
    std::string error;
    EXPECT_EQ(BrelHostRunner::ParseRequest(c.line, request, error), E_INVALIDARG);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(BrelHostRunner, RunsACommandAndPrintsItsOutputSet) {
  hostTestResetEchoRuns();
  QORSession* session = nullptr;
  ASSERT_EQ(QORSession::CreateSession("runner-test", session), S_OK);
  BrelHostRunner runner;
  std::ostringstream out;
  std::string error;
  const BrelCommandRequest request = Parsed(
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1,"
      "\"input\":{\"text\":\"h\\u00e9\\\"\",\"return\":1}}");
  ASSERT_EQ(runner.Run(request, out, error), S_OK) << error;
  ASSERT_EQ(runner.Run(request, out, error), S_OK) << error;
  EXPECT_EQ(out.str(),
            "{\"command\":\"HostEcho\",\"hr\":\"0x00000001\",\"output\":{\"echo\":\"h\xC3\xA9\\\"\","
            "\"session\":\"runner-test\",\"runs\":1}}\n"
            "{\"command\":\"HostEcho\",\"hr\":\"0x00000001\",\"output\":{\"echo\":\"h\xC3\xA9\\\"\","
            "\"session\":\"runner-test\",\"runs\":2}}\n");
  EXPECT_EQ(hostTestLiveCommands(), 0);
  EXPECT_EQ(QORSession::DeleteSession("runner-test"), S_OK);
}

TEST(BrelHostRunner, FailureCodeOfTheCommandIsItsResultNotTheRunners) {
  BrelHostRunner runner;
  std::ostringstream out;
  std::string error;
  const BrelCommandRequest request = Parsed(
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1,"
      "\"input\":{\"return\":-2147467259,\"publish\":\"bad input\"}}");
  ASSERT_EQ(runner.Run(request, out, error), S_OK) << error;
  const auto line = nlohmann::ordered_json::parse(out.str());
  EXPECT_EQ(line["hr"], "0x80004005");
  EXPECT_EQ(line["output"]["session"], "none");
  EXPECT_EQ(line["errors"].dump(), "[\"bad input\",\"output bad input\"]");
}

TEST(BrelHostRunner, IterativeCommandRunsThreeEntries) {
  BrelHostRunner runner;
  std::ostringstream out;
  std::string error;
  ASSERT_EQ(runner.Run(Parsed("{\"library\":\"HostTestCommands\",\"command\":\"HostSteps\",\"version\":1,"
                              "\"iterative\":true}"),
                       out, error),
            S_OK)
      << error;
  EXPECT_EQ(
      out.str(),
      "{\"command\":\"HostSteps\",\"phase\":\"begin\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"Begin\"}}"
      "\n"
      "{\"command\":\"HostSteps\",\"phase\":\"command\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"Do\"}}"
      "\n"
      "{\"command\":\"HostSteps\",\"phase\":\"end\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"End\"}}\n");
  EXPECT_EQ(hostTestLiveCommands(), 0);
}

TEST(BrelHostRunner, IterativeCommandStopsAtTheFirstFailure) {
  BrelHostRunner runner;
  std::ostringstream out;
  std::string error;
  ASSERT_EQ(runner.Run(Parsed("{\"library\":\"HostTestCommands\",\"command\":\"HostSteps\",\"version\":1,"
                              "\"iterative\":true,\"input\":{\"failDo\":true}}"),
                       out, error),
            S_OK)
      << error;
  EXPECT_EQ(out.str(),
            "{\"command\":\"HostSteps\",\"phase\":\"begin\",\"hr\":\"0x00000000\",\"output\":{\"phase\":"
            "\"Begin\"}}\n"
            "{\"command\":\"HostSteps\",\"phase\":\"command\",\"hr\":\"0x80004005\",\"output\":{\"phase\":"
            "\"Do\"}}\n");
  EXPECT_EQ(hostTestLiveCommands(), 0);
}

// A command that throws, or runs out of memory, is one that ran: it answers
// its line with the error and is deleted, and the runner goes on.
TEST(BrelHostRunner, ACommandThatThrowsAnswersAnError) {
  struct Case {
    const char* line;
    const char* answer;
  } cases[] = {
      {"{\"library\":\"HostTestCommands\",\"command\":\"HostThrow\",\"version\":1}",
       "{\"command\":\"HostThrow\",\"hr\":\"0x80004005\",\"output\":{},\"errors\":[\"exception from command "
       "HostThrow of library HostTestCommands: thrown by OnCommand\"]}\n"},
      {"{\"library\":\"HostTestCommands\",\"command\":\"HostOutOfMemory\",\"version\":1}",
       "{\"command\":\"HostOutOfMemory\",\"hr\":\"0x8007000E\",\"output\":{},\"errors\":[\"out of memory in "
       "command HostOutOfMemory of library HostTestCommands\"]}\n"},
      // Caught by the operation base, which answers the most specific code.
      {"{\"library\":\"HostTestCommands\",\"command\":\"HostExecuteOutOfMemory\",\"version\":1}",
       "{\"command\":\"HostExecuteOutOfMemory\",\"hr\":\"0x8007000E\",\"output\":{},\"errors\":[\"out of "
       "memory in command HostExecuteOutOfMemory\"]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BrelHostRunner runner;
    std::ostringstream out;
    std::string error;
    EXPECT_EQ(runner.Run(Parsed(c.line), out, error), S_OK) << error;
    EXPECT_EQ(out.str(), c.answer);
    EXPECT_EQ(hostTestLiveCommands(), 0);
  }
}

TEST(BrelHostRunner, CommandsThatCannotRunFailWithAReason) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"{\"library\":\"HostTestMissing\",\"command\":\"HostEcho\",\"version\":1}",
       "cannot load library libHostTestMissing.so"},
      {"{\"library\":\"HostTestNoDelete\",\"command\":\"HostEcho\",\"version\":1}",
       "library libHostTestNoDelete.so does not export deleteCommand"},
      {"{\"library\":\"HostTestCommands\",\"command\":\"Nope\",\"version\":1}",
       "library libHostTestCommands.so does not serve command Nope version 1"},
      {"{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":0}",
       "library libHostTestCommands.so does not serve command HostEcho version 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BrelHostRunner runner;
    std::ostringstream out;
    std::string error;
    EXPECT_EQ(runner.Run(Parsed(c.line), out, error), E_FAIL);
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(hostTestLiveCommands(), 0);  // a command that threw was deleted too
  }
}
