// The manipulator command through the host's loader. The test modeler
// ("LumoManipModeler") finds objects by UUID; an object's builder appends one
// stream per name it is asked for, "plain" objects keep the default builder
// and "bare" objects have none. Any other late type gives no loader.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "LumoCSGenUXManipulatorsBuilderAdapter.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "QORDictionary.h"
#include "QORObject.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// Loaders are found by the modeler's name and builders by the type of the object. kBareType gets
// no builder registered, which is what makes its objects bare.
constexpr const char* kFramework = "LumoManipulatorOperationTests";
constexpr const char* kCommand = "LumoCSGenUXManipulatorOperation";
constexpr const char* kModeler = "LumoManipModeler";
constexpr const char* kFeatureType = "LumoManipFeature";
constexpr const char* kPlainType = "LumoManipPlainFeature";
constexpr const char* kBareType = "LumoManipBareFeature";

// The UUIDs the loader was asked for, in order.
std::vector<std::string> asked;

// Stands for a modeler whose objects are known by the prefix of their UUID, so a test picks the
// case it wants by the UUID it writes.
class TestLoader : public LumoICSGenUXModelObjectLoader {
 public:
  // "f-*" a feature with builder, "p-*" one with the default builder, "b-*"
  // one without builder; anything else is not found.
  HRESULT GetObjectFromUUID(Ovn::Parameters&, const QORUnicodeString& uuid,
                            QORBaseUnknown*& object) override {
    // Logged before the lookup, so that UUIDs without an object appear in the list as well.
    asked.push_back(uuid.str());
    const std::string text = uuid.str();
    // Searching backwards from position 0 tests the prefix: "f-1" gives a feature, while "x-9"
    // matches none and leaves the type null.
    const char* type = text.rfind("f-", 0) == 0   ? kFeatureType
                       : text.rfind("p-", 0) == 0 ? kPlainType
                       : text.rfind("b-", 0) == 0 ? kBareType
                                                  : nullptr;
    // The new object leaves through the raw out parameter and the loader keeps no pointer to it.
    // Without a type, the parameter is set to null and the call fails.
    object = type ? new QORObject(type) : nullptr;
    return type ? S_OK : E_FAIL;
  }
  HRESULT GetBodyFromSupport(QORBaseUnknown*, QORBody_var&) override { return E_NOTIMPL; }
};

// One handle per desired name, then a failure the command does not report.
class TestBuilder : public LumoCSGenUXManipulatorsBuilderAdapter {
 public:
  HRESULT SerializeAll(std::vector<QORUnicodeString> names, Ovn::Parameters& parameters,
                       std::vector<JSON::JOStream>& outputs) override {
    QORUnicodeString modeler;
    // Read from the parameters given to the builder and copied into each handle, which proves to
    // the test that these come from the request.
    parameters.ReadString("Modeler", modeler);
    for (const QORUnicodeString& name : names) {
      // A fresh stream for each name, so three names give three handles and an empty list gives
      // none.
      JSON::JOStream stream;
      stream.Add("dataType", "Length");
      stream.Add("manipDataNames", std::vector<QORUnicodeString>{name});
      stream.Add("requestModeler", modeler);
      outputs.push_back(stream);
    }
    return E_FAIL;
  }
};

// Overrides nothing, so the adapter's own SerializeAll answers; the tests expect no handle from
// it.
class PlainBuilder : public LumoCSGenUXManipulatorsBuilderAdapter {};

// Message("f-1", "id-1", {"len"}) gives
// {"objectUUID":"f-1","modelObjectID":"id-1","desiredDataNames":["len"]}.
std::string Message(const char* uuid, const char* id, const std::vector<std::string>& names) {
  return ordered_json{{"objectUUID", uuid}, {"modelObjectID", id}, {"desiredDataNames", names}}.dump();
}

// The extensions are registered once for the suite. Run then does the whole round trip for a test:
// it writes the request, creates the command, runs it and parses the handles.
class LumoCSGenUXManipulatorOperationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The loader is bound to the modeler's name with the Code kind, whereas the builders below are
    // bound to object types with the Data kind.
    ASSERT_EQ(QORRegisterExtension<TestLoader>("LumoManipLoader", QORExtensionKind::Code, kModeler,
                                               IID_LumoICSGenUXModelObjectLoader, kFramework),
              S_OK);
    ASSERT_EQ(QORRegisterExtension<TestBuilder>("LumoManipBuilder", QORExtensionKind::Data, kFeatureType,
                                                IID_LumoICSGenUXManipulatorsBuilder, kFramework),
              S_OK);
    ASSERT_EQ(QORRegisterExtension<PlainBuilder>("LumoManipPlainBuilder", QORExtensionKind::Data, kPlainType,
                                                 IID_LumoICSGenUXManipulatorsBuilder, kFramework),
              S_OK);
  }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  void SetUp() override {
    std::string error;
    library_ = loader_.Load("LumoCSGenUXOperations", error);
    ASSERT_NE(library_, nullptr) << error;
    // The list is global, so UUIDs asked for in an earlier test would otherwise still be in it.
    asked.clear();
  }

  // written separates an output without the array from one with an empty array, as manipulators is
  // empty in both cases. hr starts as E_UNEXPECTED so that a run without a command does not pass
  // for a success.
  struct Answer {
    HRESULT hr = E_UNEXPECTED;
    bool written = false;
    std::vector<ordered_json> manipulators;
  };
  Answer Run(const char* modeler, const std::vector<std::string>& messages) {
    Answer answer;
    Ovn::Parameters in;
    in.WriteString("Modeler", modeler);
    in.WriteStringArray("Message", std::vector<QORUnicodeString>(messages.begin(), messages.end()));
    BrelCommand op = library_->CreateCommand(node_, kCommand, 1);
    EXPECT_TRUE(op);
    if (!op) return answer;
    const BrelResult result = op->OnCommand(in, channel_);
    answer.hr = result.hr;
    std::vector<QORUnicodeString> texts;
    // A failed read is a result here, not an error: it means that the command wrote no array.
    answer.written = SUCCEEDED(result.output.ReadStringArray("manipulators", texts));
    for (const QORUnicodeString& text : texts) answer.manipulators.push_back(ordered_json::parse(text.str()));
    return answer;
  }

  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  Ovn::Node node_{"LumoManipNode"};
  Ovn::Channel channel_;
};

TEST_F(LumoCSGenUXManipulatorOperationTest, IsAReadOnlyCommandOfTheLibrary) {
  BrelCommand op = library_->CreateCommand(node_, kCommand, 0);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetCommandName().str(), kCommand);
  EXPECT_NE(dynamic_cast<BrelReadOnlyOperation*>(op.get()), nullptr);
}

// Two names and three names make five handles, grouped by message and, within a message, in the
// order of the names.
TEST_F(LumoCSGenUXManipulatorOperationTest, TagsEachHandleWithItsObjectInMessageOrder) {
  const Answer answer =
      Run(kModeler, {Message("f-1", "id-1", {"len", "width"}), Message("f-2", "id-2", {"a", "b", "c"})});
  EXPECT_EQ(answer.hr, S_OK);
  ASSERT_EQ(answer.manipulators.size(), 5u);
  const struct {
    const char* name;
    const char* id;
    const char* uuid;
  } expected[] = {{"len", "id-1", "f-1"},
                  {"width", "id-1", "f-1"},
                  {"a", "id-2", "f-2"},
                  {"b", "id-2", "f-2"},
                  {"c", "id-2", "f-2"}};
  for (size_t i = 0; i < answer.manipulators.size(); ++i) {
    SCOPED_TRACE(i);
    const ordered_json& handle = answer.manipulators[i];
    // The builder's keys first, then the two tags.
    std::vector<std::string> keys;
    // ordered_json iterates in the order of insertion; a plain nlohmann::json would sort the keys
    // and hide whether the tags come last.
    for (auto it = handle.begin(); it != handle.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"dataType", "manipDataNames", "requestModeler", "modelObjectID",
                                              "objectUUID"}));
    EXPECT_EQ(handle.at("manipDataNames"), ordered_json::array({expected[i].name}));
    EXPECT_EQ(handle.at("modelObjectID"), expected[i].id);
    EXPECT_EQ(handle.at("objectUUID"), expected[i].uuid);
    // The builder is handed the request.
    EXPECT_EQ(handle.at("requestModeler"), kModeler);
  }
}

// Seven messages give one handle. Two cannot be read, one names an unknown object, one object has
// no builder, one has the default builder and one asks for no names; none of them stops the last
// from being served.
TEST_F(LumoCSGenUXManipulatorOperationTest, MessagesThatGiveNoHandleAreSkipped) {
  const Answer answer = Run(kModeler, {"", "{not json", Message("x-9", "unknown", {"len"}),
                                       Message("b-1", "bare", {"len"}), Message("p-1", "plain", {"len"}),
                                       Message("f-3", "none wanted", {}), Message("f-4", "id-4", {"len"})});
  EXPECT_EQ(answer.hr, S_OK);
  ASSERT_EQ(answer.manipulators.size(), 1u);
  EXPECT_EQ(answer.manipulators[0].at("modelObjectID"), "id-4");
  // Unreadable messages never reach the modeler.
  EXPECT_EQ(asked, (std::vector<std::string>{"x-9", "b-1", "p-1", "f-3", "f-4"}));
}

// With a loader, a request without messages still succeeds and writes an empty array. Without one
// the command fails and writes no array, even though the message itself is good.
TEST_F(LumoCSGenUXManipulatorOperationTest, AnswerIsWrittenOnlyWithALoader) {
  const struct {
    const char* modeler;
    std::vector<std::string> messages;
    HRESULT hr;
    bool written;
  } rows[] = {
      {kModeler, {}, S_OK, true},
      {"LumoManipNoModeler", {Message("f-1", "id-1", {"len"})}, E_FAIL, false},
      {"", {Message("f-1", "id-1", {"len"})}, E_FAIL, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.modeler);
    const Answer answer = Run(row.modeler, row.messages);
    EXPECT_EQ(answer.hr, row.hr);
    EXPECT_EQ(answer.written, row.written);
    EXPECT_TRUE(answer.manipulators.empty());
  }
}

}  // namespace
