// What the operation bases do for a command that overrides nothing, and their
// input and output helpers.
#include <gtest/gtest.h>

#include <string>

#include "OrrinBasicOperation.h"
#include "OrrinIterativeOperation.h"
#include "OrrinReadOnlyOperation.h"

namespace {

// Exercises the fallback behaviour of three operation bases through subclasses that add nothing
// but a constructor or using-declarations, so the results seen come from the bases themselves. The
// tests build these operations on a node, pass in parameter sets, and check both the returned
// HRESULT and the text entries left in the output set.
class BareBasic : public OrrinBasicOperation {
 public:
  explicit BareBasic(Ovn::Node& node) : OrrinBasicOperation("BareBasic", node) {}
};
class BareReadOnly : public OrrinReadOnlyOperation {
 public:
  explicit BareReadOnly(Ovn::Node& node) : OrrinReadOnlyOperation("BareReadOnly", node) {}
};
// The using-declarations make the base's Deserialize and Serialize callable from the tests. The
// other two classes need none, because their helpers are called directly.
class BareIterative : public OrrinIterativeOperation {
 public:
  explicit BareIterative(Ovn::Node& node) : OrrinIterativeOperation("BareIterative", node) {}
  using OrrinIterativeOperation::Deserialize;
  using OrrinIterativeOperation::Serialize;
};

// A failed read is recorded as a non-fatal failure naming the entry, and the text is still
// returned, so the caller's comparison runs as well.
std::string Text(const Ovn::Parameters& p, const char* name) {
  QORUnicodeString text;
  EXPECT_EQ(p.ReadString(name, text), S_OK) << name;
  return text.str();
}

class OrrinOperationBasesTest : public testing::Test {
 protected:
  Ovn::Node node_;
  Ovn::Parameters in_;
  Ovn::Parameters out_;
};

TEST_F(OrrinOperationBasesTest, UnimplementedWorkFailsTheCycle) {
  BareBasic basic(node_);
  EXPECT_EQ(basic.Execute(in_, out_), E_NOTIMPL);
  EXPECT_EQ(Text(out_, "diagnostic"), R"({"status_operation":"failure","bSkipVMUpdate":false})");
  EXPECT_FALSE(out_.Exists("result_output"));
  EXPECT_EQ(basic.Canceled(in_, out_), E_NOTIMPL);

  BareReadOnly readOnly(node_);
  // A fresh output set, since out_ already holds the diagnostic of the basic operation; what is
  // read below can then only come from readOnly.
  Ovn::Parameters out;
  EXPECT_EQ(readOnly.Execute(in_, out), E_NOTIMPL);
  EXPECT_EQ(Text(out, "diagnostic"), R"({"status_operation":"failure"})");
}

TEST_F(OrrinOperationBasesTest, IterativeDefaults) {
  BareIterative op(node_);
  EXPECT_EQ(op.GetViewOptions(0), 2);
  // Pairs each phase with the status key it reports under, so one loop covers all three. The row
  // for Do, for example, expects {"status_do":"failure"}.
  const struct {
    const char* key;
    HRESULT (OrrinIterativeOperation::*entry)(const Ovn::Parameters&, Ovn::Parameters&);
  } rows[] = {{"status_begin", &OrrinIterativeOperation::Begin},
              {"status_do", &OrrinIterativeOperation::Do},
              {"status_end", &OrrinIterativeOperation::End}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    Ovn::Parameters out;
    // The parentheses around op.*row.entry are required, because a function call binds tighter
    // than the member pointer operator.
    EXPECT_EQ((op.*row.entry)(in_, out), E_NOTIMPL);
    EXPECT_EQ(Text(out, "diagnostic"), std::string("{\"") + row.key + R"(":"failure"})");
  }
  Ovn::Parameters out;
  EXPECT_EQ(op.Canceled(in_, out), E_NOTIMPL);  // the frame's own
}

TEST_F(OrrinOperationBasesTest, DeserializeReadsParamInputOrReportsItsAbsence) {
  BareBasic basic(node_);
  BareReadOnly readOnly(node_);
  BareIterative iterative(node_);
  // S_FALSE also passes SUCCEEDED(), so a caller must compare with S_OK to tell a present input
  // from a missing one. An integer under the same key counts as missing.
  const struct {
    const char* name;
    void (*fill)(Ovn::Parameters&);
    HRESULT hr;
    const char* text;
  } rows[] = {
      {"text", [](Ovn::Parameters& p) { p.WriteString("param_input", "{\"a\":1}"); }, S_OK, "{\"a\":1}"},
      {"empty text", [](Ovn::Parameters& p) { p.WriteString("param_input", ""); }, S_OK, ""},
      {"absent", [](Ovn::Parameters&) {}, S_FALSE, "unchanged"},
      {"another kind", [](Ovn::Parameters& p) { p.WriteInt32("param_input", 3); }, S_FALSE, "unchanged"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Ovn::Parameters in;
    row.fill(in);
    // The preset text tells two outcomes apart: an empty input overwrites it with "", while a
    // missing one leaves it alone.
    QORUnicodeString a = "unchanged", b = "unchanged", c = "unchanged";
    EXPECT_EQ(basic.Deserialize(in, a), row.hr);
    EXPECT_EQ(readOnly.Deserialize(in, b), row.hr);
    EXPECT_EQ(iterative.Deserialize(in, c), row.hr);
    EXPECT_EQ(a.str(), row.text);
    EXPECT_EQ(b.str(), row.text);
    EXPECT_EQ(c.str(), row.text);
  }
}

TEST_F(OrrinOperationBasesTest, SerializeWritesResultOutputUnlessEmpty) {
  BareBasic basic(node_);
  BareReadOnly readOnly(node_);
  BareIterative iterative(node_);
  Ovn::Parameters o1, o2, o3;
  EXPECT_EQ(basic.Serialize("", o1), S_FALSE);
  EXPECT_EQ(readOnly.Serialize("", o2), S_FALSE);
  EXPECT_EQ(iterative.Serialize("", o3), S_FALSE);
  EXPECT_FALSE(o1.Exists("result_output"));
  EXPECT_FALSE(o2.Exists("result_output"));
  EXPECT_FALSE(o3.Exists("result_output"));

  // The same sets are written again, so an earlier empty call must not block a later result. The
  // differing digits would expose a mix-up between the sets.
  EXPECT_EQ(basic.Serialize("{\"r\":1}", o1), S_OK);
  EXPECT_EQ(readOnly.Serialize("{\"r\":2}", o2), S_OK);
  EXPECT_EQ(iterative.Serialize("{\"r\":3}", o3), S_OK);
  EXPECT_EQ(Text(o1, "result_output"), "{\"r\":1}");
  EXPECT_EQ(Text(o2, "result_output"), "{\"r\":2}");
  EXPECT_EQ(Text(o3, "result_output"), "{\"r\":3}");
}

}  // namespace
