// Tests of the operation bases: which entry each host entry runs, what comes
// back, exceptions and interruption.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BrelOperations.h"

namespace {

// Each entry writes its name into the output, records the call, and returns
// the code the test set for it.
class EchoBasic : public BrelBasicOperation {
 public:
  EchoBasic(Ovn::Node& node) : BrelBasicOperation("EchoBasic", node) {}
  HRESULT code = S_OK;
  std::vector<std::string> calls;
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override {
    calls.push_back("Execute");
    QORUnicodeString text;
    // Without param_input nothing is written, so a result_output in such a call's result would
    // have to come from elsewhere.
    if (SUCCEEDED(in.ReadString("param_input", text))) out.WriteString("result_output", text);
    return code;
  }
  // Recorded so that a test can show this entry did not run.
  HRESULT Canceled(const Ovn::Parameters&, Ovn::Parameters&) override {
    calls.push_back("Canceled");
    return S_OK;
  }
};

// Reports what IsInterrupted answers while Execute is running, which a test cannot ask from
// outside. Its S_FALSE is a success code that must reach the caller unchanged.
class EchoReadOnly : public BrelReadOnlyOperation {
 public:
  EchoReadOnly(Ovn::Node& node) : BrelReadOnlyOperation("EchoReadOnly", node) {}
  HRESULT Execute(const Ovn::Parameters&, Ovn::Parameters& out) override {
    out.WriteBool("interrupted", IsInterrupted());
    return S_FALSE;
  }
};

class Phases : public BrelIterativeOperation {
 public:
  Phases(Ovn::Node& node) : BrelIterativeOperation("Phases", node) {}
  std::vector<std::string> calls;
  HRESULT Begin(const Ovn::Parameters&, Ovn::Parameters& out) override { return Note("Begin", out); }
  HRESULT Do(const Ovn::Parameters&, Ovn::Parameters& out) override { return Note("Do", out); }
  HRESULT End(const Ovn::Parameters&, Ovn::Parameters& out) override { return Note("End", out); }

 private:
  // The phase name goes to two places: calls shows the order of the runs, and the output shows
  // which phase produced which result.
  HRESULT Note(const char* phase, Ovn::Parameters& out) {
    calls.push_back(phase);
    out.WriteString("phase", phase);
    return S_OK;
  }
};

// Writes output before it throws, so a test can tell whether output from before an exception is
// kept. standard chooses between a std::runtime_error, which has a message, and a plain int, which
// has none.
class Thrower : public BrelReadOnlyOperation {
 public:
  Thrower(Ovn::Node& node) : BrelReadOnlyOperation("Thrower", node) {}
  bool standard = true;
  HRESULT Execute(const Ovn::Parameters&, Ovn::Parameters& out) override {
    out.WriteString("partial", "kept");
    if (standard) throw std::runtime_error("boom");
    throw 42;
  }
};

Ovn::Parameters Input(const char* text) {
  Ovn::Parameters in;
  in.WriteString("param_input", text);
  return in;
}

}  // namespace

TEST(BrelOperation, BasicOnCommandRunsExecuteAndHandsBackOutputAndCode) {
  Ovn::Node node("EchoBasic");
  Ovn::Channel channel;
  EchoBasic op(node);
  // Two success codes and two failure codes: the output has to come back with each of them, not
  // only when Execute succeeds.
  const HRESULT codes[] = {S_OK, S_FALSE, E_FAIL, E_INVALIDARG};
  for (const HRESULT code : codes) {
    SCOPED_TRACE(code);
    op.code = code;
    const BrelResult r = op.OnCommand(Input("{\"a\":1}"), channel);
    EXPECT_EQ(r.hr, code);
    QORUnicodeString out;
    ASSERT_EQ(r.output.ReadString("result_output", out), S_OK);
    EXPECT_EQ(out.str(), "{\"a\":1}");
  }
  // Four rounds give four Execute calls and nothing else, so a failure code from Execute does not
  // lead to Canceled.
  EXPECT_EQ(op.calls, std::vector<std::string>(4, "Execute"));
  EXPECT_EQ(op.GetCommandName().str(), "EchoBasic");
}

TEST(BrelOperation, EachResultHasAFreshOutputSet) {
  Ovn::Node node;
  Ovn::Channel channel;
  EchoBasic op(node);
  const BrelResult first = op.OnCommand(Input("one"), channel);
  // EchoBasic writes nothing for this empty input, so a result_output here could only be left over
  // from the first call.
  const BrelResult second = op.OnCommand(Ovn::Parameters(), channel);
  EXPECT_TRUE(first.output.Exists("result_output"));
  EXPECT_FALSE(second.output.Exists("result_output"));
}

TEST(BrelOperation, EntriesABaseDoesNotServeAreNotImplemented) {
  Ovn::Node node;
  Ovn::Channel channel;
  EchoBasic basic(node);
  EchoReadOnly readOnly(node);
  // The bases are used directly, without overrides, so the answers below are their own defaults.
  BrelIterativeOperation bareIterative("Bare", node);
  BrelBasicOperation bareBasic("Bare", node);
  // The calls are made while the array is being filled; the loop below only compares the stored
  // results.
  struct Case {
    const char* label;
    BrelResult result;
  } cases[] = {
      {"basic OnBegin", basic.OnBegin(Ovn::Parameters(), channel)},
      {"basic OnEnd", basic.OnEnd(Ovn::Parameters(), channel)},
      {"read-only OnBegin", readOnly.OnBegin(Ovn::Parameters(), channel)},
      {"read-only OnEnd", readOnly.OnEnd(Ovn::Parameters(), channel)},
      {"bare basic OnCommand", bareBasic.OnCommand(Ovn::Parameters(), channel)},
      {"bare iterative OnBegin", bareIterative.OnBegin(Ovn::Parameters(), channel)},
      {"bare iterative OnCommand", bareIterative.OnCommand(Ovn::Parameters(), channel)},
      {"bare iterative OnEnd", bareIterative.OnEnd(Ovn::Parameters(), channel)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.result.hr, E_NOTIMPL);
    // A refused entry must leave no output behind, and an empty set prints as {}.
    EXPECT_EQ(c.result.output.ToJSON(), "{}");
  }
  EXPECT_TRUE(basic.calls.empty());  // neither Execute nor Canceled ran
  EXPECT_EQ(bareBasic.GetGlobalUndo(), nullptr);
  EXPECT_EQ(bareIterative.GetGlobalUndo(), nullptr);
  Ovn::Parameters out;
  // Called directly, not through a host entry, to get the answer of the base itself.
  EXPECT_EQ(bareBasic.Canceled(Ovn::Parameters(), out), E_NOTIMPL);
  EXPECT_EQ(bareIterative.Canceled(Ovn::Parameters(), out), E_NOTIMPL);
  EXPECT_EQ(bareBasic.GetViewOptions(3), 0);
}

TEST(BrelOperation, IterativeEntriesRunBeginDoEnd) {
  Ovn::Node node;
  Ovn::Channel channel;
  Phases op(node);
  const char* expected[] = {"Begin", "Do", "End"};
  // Braced initialisers are evaluated from left to right, so the entries run in this order, which
  // the check of op.calls at the end relies on. OnCommand is the entry that runs Do.
  const BrelResult results[] = {op.OnBegin(Ovn::Parameters(), channel),
                                op.OnCommand(Ovn::Parameters(), channel),
                                op.OnEnd(Ovn::Parameters(), channel)};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(results[i].hr, S_OK);
    QORUnicodeString phase;
    ASSERT_EQ(results[i].output.ReadString("phase", phase), S_OK);
    EXPECT_EQ(phase.str(), expected[i]);
  }
  EXPECT_EQ(op.calls, (std::vector<std::string>{"Begin", "Do", "End"}));
}

TEST(BrelOperation, EscapingExceptionBecomesFailureWithPartialOutput) {
  Ovn::Node node;
  Ovn::Channel channel;
  Thrower op(node);
  // Both messages name the command by the name given to the base's constructor. Only the standard
  // exception adds its own text, here "boom".
  struct Case {
    bool standard;
    const char* error;
  } cases[] = {{true, "exception in command Thrower: boom"}, {false, "unknown exception in command Thrower"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    op.standard = c.standard;
    const BrelResult r = op.OnCommand(Ovn::Parameters(), channel);
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_TRUE(r.output.Exists("partial"));
    // Stops the test before [0] is read from an empty list. The second round expects exactly one
    // error too, so the first round's error must not carry over.
    ASSERT_EQ(r.output.GetPublishedErrors().size(), 1u);
    EXPECT_EQ(r.output.GetPublishedErrors()[0].str(), c.error);
  }
}

TEST(BrelOperation, IsInterruptedFollowsTheRunningEntrysChannel) {
  Ovn::Node node;
  EchoReadOnly op(node);
  Ovn::Channel channel;
  // No entry has run yet, so there is no channel to ask and the answer is false.
  EXPECT_FALSE(op.IsInterrupted());

  BrelResult r = op.OnCommand(Ovn::Parameters(), channel);
  // Starts as true, so the false expected below has to come from the output.
  bool interrupted = true;
  ASSERT_EQ(r.output.ReadBool("interrupted", interrupted), S_OK);
  EXPECT_FALSE(interrupted);
  EXPECT_EQ(r.hr, S_FALSE);

  channel.RequestInterrupt();
  EXPECT_FALSE(op.IsInterrupted());  // no entry is running
  // The request was made before this entry began, and the entry must still see it: starting a
  // command does not clear it.
  r = op.OnCommand(Ovn::Parameters(), channel);
  ASSERT_EQ(r.output.ReadBool("interrupted", interrupted), S_OK);
  EXPECT_TRUE(interrupted);
  // The channel has not been cleared, yet the answer is false again: once the entry has returned,
  // the operation no longer looks at that channel.
  EXPECT_FALSE(op.IsInterrupted());

  // The operation and the channel stay the same, so the false expected next shows that one
  // interruption does not mark the operation for good.
  channel.ClearInterrupt();
  r = op.OnCommand(Ovn::Parameters(), channel);
  ASSERT_EQ(r.output.ReadBool("interrupted", interrupted), S_OK);
  EXPECT_FALSE(interrupted);
}
