// Error collector and the diagnostic writers, checked through an independent
// JSON parse of what they write.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "OrrinOperationServices.h"
#include "OrrinSessionErrorMgr.h"
#include "QORError.h"

namespace {

using Entry = std::tuple<int, std::string, std::string, std::string, std::string>;

// Flattens a collector, through its own iteration, into tuples of severity, catalog, id, text and
// data that compare as a whole, order included.
std::vector<Entry> Entries(const OrrinSessionErrorMgr& mgr) {
  std::vector<Entry> out;
  mgr.IterateAllErrors([&out](const int& severity, const QORString& catalog, const QORString& id,
                              const QORUnicodeString& text, const QORUnicodeString& data) {
    out.emplace_back(severity, catalog.str(), id.str(), text.str(), data.str());
  });
  return out;
}

// Writes into a fresh stream, so "{}" means that the writer added nothing. A null collector is a
// valid argument.
std::string Diagnostic(const OrrinSessionErrorMgr* mgr) {
  JSON::JOStream diagnostic;
  OrrinOperationServices::WriteJsonDiagnostic(mgr, diagnostic);
  return diagnostic.Stringify().str();
}

// The severities run 2, 0, 1, so a collector that sorted by severity, either way, would fail here.
// The third entry has only a severity and still counts as one.
TEST(OrrinSessionErrorMgr, KeepsEntriesInTheOrderAdded) {
  OrrinSessionErrorMgr mgr;
  EXPECT_FALSE(mgr.HasErrors());
  EXPECT_EQ(mgr.AddError(2, "Cat", "Second", "two", "{}"), S_OK);
  EXPECT_EQ(mgr.AddError(0, "", "First", "one", ""), S_OK);
  EXPECT_EQ(mgr.AddError(1, "", "", "", ""), S_OK);
  EXPECT_TRUE(mgr.HasErrors());
  const std::vector<Entry> expected = {
      {2, "Cat", "Second", "two", "{}"}, {0, "", "First", "one", ""}, {1, "", "", "", ""}};
  EXPECT_EQ(Entries(mgr), expected);
}

// Level 3 gives severity 1 and level 4 gives 2; the other levels tried, 5 and -1 among them, fall
// back to 0.
TEST(OrrinSessionErrorMgr, MapsPlatformErrorLevelsToSeverities) {
  const struct {
    int level;
    int severity;
  } rows[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 0}, {-1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    QORError_var error;
    error.attach(new QORError(row.level, "QORCatalog", "SomeKey", "Some text"));
    // A new collector for each row keeps the expected list at one entry.
    OrrinSessionErrorMgr mgr;
    EXPECT_EQ(mgr.AddError(error.get(), "{\"id\":1}"), S_OK);
    const std::vector<Entry> expected = {{row.severity, "QORCatalog", "SomeKey", "Some text", "{\"id\":1}"}};
    EXPECT_EQ(Entries(mgr), expected);
  }
}

// The cast gives the null the platform error's pointer type. The refusal must leave no half-made
// entry, so the collector is checked both directly and through the diagnostic.
TEST(OrrinSessionErrorMgr, NullPlatformErrorFailsAndAddsNothing) {
  OrrinSessionErrorMgr mgr;
  EXPECT_EQ(mgr.AddError(static_cast<const QORError*>(nullptr), "data"), E_FAIL);
  EXPECT_FALSE(mgr.HasErrors());
  EXPECT_EQ(Diagnostic(&mgr), "{}");
}

TEST(OrrinOperationServices, NoCollectorOrAnEmptyOneWritesNoErrorList) {
  OrrinSessionErrorMgr empty;
  EXPECT_EQ(Diagnostic(nullptr), "{}");
  EXPECT_EQ(Diagnostic(&empty), "{}");
}

// The severity is written even when it is 0, while an empty string drops its key. Additional data
// that is itself JSON text goes out as an escaped string, not as a nested object.
TEST(OrrinOperationServices, WritesOnlyTheFieldsThatAreNotEmpty) {
  const struct {
    const char* name;
    int severity;
    const char* catalog;
    const char* id;
    const char* text;
    const char* data;
    const char* json;
  } rows[] = {
      {"all empty", 2, "", "", "", "", R"({"severity":2})"},
      {"all set", 0, "Cat", "Id", "Text", "{\"k\":1}",
       R"({"severity":0,"msgCatalog":"Cat","msgId":"Id","msgNLS":"Text","additionalData":"{\"k\":1}"})"},
      {"id and text", 0, "", "RootNotSupported", "Root is not supported", "",
       R"({"severity":0,"msgId":"RootNotSupported","msgNLS":"Root is not supported"})"},
      {"catalog and data", 1, "Cat", "", "", "x",
       R"({"severity":1,"msgCatalog":"Cat","additionalData":"x"})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OrrinSessionErrorMgr mgr;
    mgr.AddError(row.severity, row.catalog, row.id, row.text, row.data);
    const std::string text = Diagnostic(&mgr);
    // The byte comparison fixes key order and spacing; the parse after it shows, apart from the
    // writer's own code, that the text is valid JSON with the right types.
    EXPECT_EQ(text, std::string(R"({"errorList":[)") + row.json + "]}");
    // ordered_json keeps the keys as written, which the check of the first key needs; plain json
    // would sort them.
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text);
    ASSERT_TRUE(parsed["errorList"].is_array());
    ASSERT_EQ(parsed["errorList"].size(), 1u);
    const nlohmann::ordered_json& entry = parsed["errorList"][0];
    EXPECT_EQ(entry.begin().key(), "severity");
    EXPECT_TRUE(entry["severity"].is_number_integer());
    EXPECT_EQ(entry["severity"].get<int>(), row.severity);
    for (const auto& [k, v] : entry.items()) {
      if (k != "severity") {
        EXPECT_TRUE(v.is_string()) << k;
      }
    }
  }
}

TEST(OrrinOperationServices, WritesOneObjectPerEntryInOrder) {
  OrrinSessionErrorMgr mgr;
  // Severities cycle 0, 1, 2, 0, 1 while the ids run Id0 to Id4, so a swapped or merged entry
  // shows.
  for (int i = 0; i < 5; ++i) mgr.AddError(i % 3, "", "Id" + std::to_string(i), "", "");
  const nlohmann::json parsed = nlohmann::json::parse(Diagnostic(&mgr));
  ASSERT_EQ(parsed["errorList"].size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parsed["errorList"][i]["msgId"], "Id" + std::to_string(i));
    EXPECT_EQ(parsed["errorList"][i]["severity"], i % 3);
  }
}

TEST(OrrinOperationServices, HandleExceptionAddsTheMessageThenTheCallStack) {
  JSON::JOStream diagnostic;
  // An entry already in the stream must stay first, ahead of what the handler adds.
  diagnostic.Add("before", 1);
  OrrinOperationServices::HandleException("x", diagnostic);
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(diagnostic.Stringify().str());
  std::vector<std::string> keys;
  for (const auto& [k, v] : parsed.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"before", "exception", "stack_trace"}));
  EXPECT_EQ(parsed["exception"], "x");
  const std::string trace = parsed["stack_trace"].get<std::string>();
  // At least this test's frame lies outside the reporting functions.
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), '\n');
}

}  // namespace
