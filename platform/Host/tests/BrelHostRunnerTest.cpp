// Tests of the runner: script lines, the cycle of one command, result lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "BrelHostRunner.h"
#include "HostTestCommands.h"
#include "QORSession.h"
// Byte comparisons, counted over the whole program.
#define QOR_COMPARISON_COUNTER_DEFINE
#include "QORComparisonCounter.h"

namespace {

// Drives BrelHostRunner through three entries: ParseRequest turns one line into a request, Run
// carries out a request and prints its answers, and RunScript does both for a whole stream. Two
// results are kept apart: the HRESULT returned says whether the runner could do its part, while
// the "hr" printed is the command's own. The test library's counters live as long as the process,
// so tests that check "runs" reset it first. Parsed reports a failed parse without stopping the
// test.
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

  // Blanks around the object, another key order and a negative version all parse; whether a
  // version is served is settled later, by Run. Keys left out take their defaults.
  const BrelCommandRequest minimal = Parsed("  {\"command\":\"C\",\"version\":-1,\"library\":\"L\"}  ");
  EXPECT_EQ(minimal.version, -1);
  EXPECT_FALSE(minimal.iterative);
  EXPECT_EQ(minimal.input.ToJSON(), "{}");
}

// A request's input of many names costs in proportion to them: each is
// found among those before it through an index, not by a search of them all
// (counted: the key comparisons of a parse four times as long). A name given
// twice keeps its place and takes the later value.
TEST(BrelHostRunner, AnInputOfManyNamesCostsInProportionToThem) {
  uint64_t comparisons[2] = {};
  for (int size : {0, 1}) {
    const int names = size == 0 ? 2000 : 8000;
    nlohmann::ordered_json input;
    for (int i = 0; i < names; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "k%06d", i);
      // ordered_json searches its members on each insertion, so building the input is itself
      // quadratic; it must stay outside the counted block below.
      input[name] = i;
    }
    // The input is listed last and ordered_json keeps that order, so the dump ends in two closing
    // braces: the input's and the line's. Inserting two characters before the end therefore adds a
    // member to the input, not to the request.
    std::string line =
        nlohmann::ordered_json{{"library", "L"}, {"command", "C"}, {"version", 1}, {"input", input}}.dump();
    // The third name again, at the end of the input.
    line.insert(line.size() - 2, ",\"k000002\":-1");
    BrelCommandRequest request;
    std::string error;
    {
      const qortest::ComparisonCount count;
      ASSERT_EQ(BrelHostRunner::ParseRequest(line, request, error), S_OK) << error;
      comparisons[size] = count.Count();
    }
    const nlohmann::ordered_json back = nlohmann::ordered_json::parse(request.input.ToJSON());
    ASSERT_EQ(back.size(), static_cast<size_t>(names));
    EXPECT_EQ(back.begin().key(), "k000000");
    EXPECT_EQ(std::next(back.begin(), 2).key(), "k000002");
    EXPECT_EQ(back["k000002"], -1);
    EXPECT_EQ(back["k000003"], 3);
  }
  // Four times the names should cost about four times the comparisons. A search of all earlier
  // names would make about 2 million for 2,000 names and 32 million for 8,000, sixteen times as
  // many and well past the factor 6; the 1,000 leaves room for fixed costs.
  EXPECT_LT(comparisons[1], 6 * comparisons[0] + 1000)
      << comparisons[1] << " comparisons for 8,000 names against " << comparisons[0] << " for 2,000";
}

TEST(BrelHostRunner, MalformedLinesSayWhy) {
  // Some cases are chosen for what a looser check would let by: 4294967297 is 2^32 + 1, which cut
  // to 32 bits would be a valid 1, and "versoin" also leaves the version missing, yet the unknown
  // key is what must be reported.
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
  // Other tests run HostEcho in the same process; without this the exact "runs" of 1 and 2 below
  // would depend on which ran before.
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
  // The return of 1 is a success code other than S_OK and must be printed as it is. The escaped
  // letter comes out as its two UTF-8 bytes, the quote is escaped again, and with no error
  // published there is no "errors" key.
  EXPECT_EQ(out.str(),
            "{\"command\":\"HostEcho\",\"hr\":\"0x00000001\",\"output\":{\"echo\":\"h\xC3\xA9\\\"\","
            "\"session\":\"runner-test\",\"runs\":1}}\n"
            "{\"command\":\"HostEcho\",\"hr\":\"0x00000001\",\"output\":{\"echo\":\"h\xC3\xA9\\\"\","
            "\"session\":\"runner-test\",\"runs\":2}}\n");
  EXPECT_EQ(hostTestLiveCommands(), 0);
  // Later tests expect "session" to be "none", so the session must not outlive this one.
  EXPECT_EQ(QORSession::DeleteSession("runner-test"), S_OK);
}

TEST(BrelHostRunner, FailureCodeOfTheCommandIsItsResultNotTheRunners) {
  BrelHostRunner runner;
  std::ostringstream out;
  std::string error;
  // -2147467259 is 0x80004005, E_FAIL, as a signed 32-bit number; HostEcho returns it after
  // writing its output.
  const BrelCommandRequest request = Parsed(
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1,"
      "\"input\":{\"return\":-2147467259,\"publish\":\"bad input\"}}");
  ASSERT_EQ(runner.Run(request, out, error), S_OK) << error;
  const auto line = nlohmann::ordered_json::parse(out.str());
  EXPECT_EQ(line["hr"], "0x80004005");
  EXPECT_EQ(line["output"]["session"], "none");
  // Errors published on the input set come before those on the output set.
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
  // The outer "phase" is the runner's name for the entry and the inner one is written by
  // HostSteps, so the two together show that "command" reached Do and not another entry.
  EXPECT_EQ(
      out.str(),
      "{\"command\":\"HostSteps\",\"phase\":\"begin\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"Begin\"}}"
      "\n"
      "{\"command\":\"HostSteps\",\"phase\":\"command\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"Do\"}}"
      "\n"
      "{\"command\":\"HostSteps\",\"phase\":\"end\",\"hr\":\"0x00000000\",\"output\":{\"phase\":\"End\"}}\n");
  // The runner is still in scope here, so the command must be gone by the time Run returns, not
  // when the runner is destroyed.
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
  // Do writes its phase before it fails, so the failed entry still has an output. No "end" line
  // follows, because End is not run after a failure, and Run still answers S_OK since the failure
  // is the command's.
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
  // An ordinary exception gives E_FAIL with its what() text, and std::bad_alloc gives 0x8007000E,
  // E_OUTOFMEMORY. The last message names no library because the operation base, not the runner,
  // words it.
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
  // The cases fail at successive steps: the library is missing, it lacks an export, or
  // createCommand gives null for the name or for a version below 1.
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
    // rfind from position 0 matches only at the start, so the reason must begin with this text and
    // may go on with more detail.
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(hostTestLiveCommands(), 0);  // a command that threw was deleted too
  }
}

// A request line longer than the bound is refused before it is read whole,
// answered with the command its start names, and the lines after it run in
// the same session; a line at the bound, and lines longer than the reader's
// chunk, run.
TEST(BrelHostRunner, ARequestLongerThanTheBoundIsRefusedAndTheScriptGoesOn) {
  const auto echo = [](size_t textBytes) {
    return "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1,\"input\":{\"text\":\"" +
           std::string(textBytes, 'x') + "\"}}";
  };
  const std::string atBound = echo(100);
  // The bound is the exact length of echo(100): that line is the longest accepted, and echo(101)
  // is one byte past it.
  const size_t bound = atBound.size();
  const std::string refused =
      "{\"command\":\"HostEcho\",\"hr\":\"0x8007000E\",\"output\":{},\"errors\":[\"request line 2 is longer "
      "than " +
      std::to_string(bound) + " bytes: refused\"]}";
  struct Case {
    std::string name;
    std::string script;
    size_t bound;
    std::vector<std::string> answers;  // "runs" of each echo that ran, or the refusal
  } cases[] = {
      {"one byte past", echo(1) + "\n" + echo(101) + "\n" + echo(1) + "\n", bound, {"1", refused, "2"}},
      {"far past, last line without end of line",
       echo(1) + "\n" + echo(10 * bound) + "\n" + echo(1),
       bound,
       {"1", refused, "2"}},
      {"at the bound", atBound + "\n" + atBound, bound, {"1", "2"}},
      {"a comment past the bound", "#" + std::string(2 * bound, 'c') + "\n" + echo(1) + "\n", bound, {"1"}},
      // Many reads of the reader's chunk to one line.
      {"longer than a chunk",
       echo(300 * 1024) + "\n" + echo(1) + "\n",
       BrelHostRunner::kMaxRequestBytes,
       {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts start again for each case. A refused request never reaches HostEcho, which is why the
    // line after it answers 2 and not 3.
    hostTestResetEchoRuns();
    BrelHostRunner runner;
    std::istringstream script(c.script);
    std::ostringstream out;
    std::string error;
    int line = 0;
    // A refused long line leaves the script's own result S_OK, unlike a malformed line, which
    // makes it E_INVALIDARG.
    ASSERT_EQ(runner.RunScript(script, out, error, line, c.bound), S_OK) << error;
    std::istringstream answers(out.str());
    std::string answer;
    for (const std::string& expected : c.answers) {
      ASSERT_TRUE(std::getline(answers, answer)) << out.str().substr(0, 400);
      // The expected runs are single digits, so anything longer than two characters is a whole
      // refusal line.
      if (expected.size() > 2) {
        EXPECT_EQ(answer, expected);
      } else {
        const auto parsed = nlohmann::ordered_json::parse(answer);
        EXPECT_EQ(parsed.value("hr", ""), "0x00000000");
        EXPECT_EQ(parsed.value("output", nlohmann::ordered_json()).value("runs", 0), std::stoi(expected));
      }
    }
    // No answer may be left over; this is what shows that the long comment line got none.
    EXPECT_FALSE(std::getline(answers, answer)) << answer.substr(0, 400);
    EXPECT_EQ(hostTestLiveCommands(), 0);
  }
}

// A malformed line answers an error line naming its number and why; the
// lines after it run in the same session, and the script ends with the first
// malformed line's number and reason.
TEST(BrelHostRunner, AMalformedLineIsAnsweredAndTheScriptGoesOn) {
  hostTestResetEchoRuns();
  BrelHostRunner runner;
  // By number: 1 is a comment, 2, 4 and 6 are good echoes, 3 stops after its first key, and 5 has
  // a text for its version.
  std::istringstream script(
      "# first\n{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1}\n{\"library\":\n"
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1}\n"
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":\"one\"}\n"
      "{\"library\":\"HostTestCommands\",\"command\":\"HostEcho\",\"version\":1}\n");
  std::ostringstream out;
  std::string error;
  int line = 0;
  EXPECT_EQ(runner.RunScript(script, out, error, line), E_INVALIDARG);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(error, "malformed line: not a JSON object");
  EXPECT_EQ(
      out.str(),
      "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"none\",\"runs\":1}}\n"
      "{\"command\":\"\",\"hr\":\"0x80070057\",\"output\":{},\"errors\":[\"malformed request line 3: not a "
      "JSON object\"]}\n"
      "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"none\",\"runs\":2}}\n"
      "{\"command\":\"HostEcho\",\"hr\":\"0x80070057\",\"output\":{},\"errors\":[\"malformed request line 5: "
      "\\\"version\\\" must be an integer\"]}\n"
      "{\"command\":\"HostEcho\",\"hr\":\"0x00000000\",\"output\":{\"session\":\"none\",\"runs\":3}}\n");
}
