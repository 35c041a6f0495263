// The attribute visitor and the string attribute service, on the example
// model's root opened through the session's commands; the written values are
// saved and read back from the store file.
#include "JSONStreams.h"
#include "OrrinEngAttributesServices.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinEngSetAttributeVisitor.h"
#include "OrrinEngTestSupport.h"
#include "QORIPLMComponent.h"

namespace orrinengtest {
namespace {

class OrrinEngAttributes : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    // References get a real and a boolean attribute besides the standard ones.
    ChangeStore(StorePath(), [](QORPLMStore& store) {
      using K = QORPLMValueKind;
      ASSERT_EQ(store.DefineKnowledgeType({"ZorpReference",
                                           "",
                                           QORPLMComponentKind::Reference,
                                           {},
                                           {{"V_Name", K::String, ""},
                                            {"V_Scale", K::Enumeration, "V_ScaleEnum"},
                                            {"V_usage", K::String, ""},
                                            {"name", K::String, ""},
                                            {"mass", K::Real, ""},
                                            {"flag", K::Boolean, ""}}}),
                S_OK);
    });
    LoadLibraries();
    OpenExample();
  }

  static QORICkeObject_var Root() {
    QORICkeObject_var object;
    EXPECT_EQ(OrrinEngOpenSaveServices::SearchComponentInSession(ExampleProductStore::kRootId,
                                                                 IID_QORICkeObject, object.put_void()),
              S_OK);
    return object;
  }

  static QORPLMValue Value(const char* attribute) {
    const QORIPLMComponent_var component(Root().get());
    QORPLMValue value;
    EXPECT_EQ(component->GetAttribute(attribute, value), S_OK) << attribute;
    return value;
  }

  static bool Apply(const char* json) {
    JSON::JIStream members;
    EXPECT_TRUE(members.Parse(json)) << json;
    OrrinEngSetAttributeVisitor visitor(Root());
    return members.Apply(visitor);
  }

  // Saves through the session's command and reads the root's attribute from the file.
  std::string Saved(const char* attribute) {
    const CommandRun run = RunSession("OrrinSessionSave");
    EXPECT_EQ(run.Result().dump(), R"({"status_save":true})") << run.output.ToJSON();
    return StoreReader(StorePath()).Attribute(ExampleProductStore::kRootId, attribute);
  }
};

TEST_F(OrrinEngAttributes, EachMemberAnswersWhetherItCanBeAnAttribute) {
  const struct {
    const char* json;
    bool answer;
  } rows[] = {
      {R"({"name":"A"})", true},
      {R"({"mass":2.5})", true},
      {R"({"mass":3})", true},  // JSON numbers are reals
      {R"({"flag":false})", true},
      {R"({"V_Scale":"SmallScale"})", true},  // an enumeration by its value's name
      {R"({"list":[1,2]})", true},
      {R"({"names":["a","b"]})", true},
      {R"({"flags":[true]})", true},
      {R"({"sub":{"a":1}})", false},
      {R"({"subs":[{"a":1}]})", false},
      {R"({"n":null})", false},
      {R"({"unknown":"x"})", false},     // no such attribute
      {R"({"mass":"heavy"})", false},    // a text for a real
      {R"({"name":true})", false},       // a boolean for a text
      {R"({"V_Scale":"Huge"})", false},  // not one of the enumeration's values
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    EXPECT_EQ(Apply(row.json), row.answer);
  }
  // The arrays wrote nothing; the refused members left the written values.
  EXPECT_EQ(Value("name"), QORPLMValue::String("A"));
  EXPECT_EQ(Value("mass"), QORPLMValue::Real(3));
  EXPECT_EQ(Value("flag"), QORPLMValue::Boolean(false));
  EXPECT_EQ(Value("V_Scale"), QORPLMValue::Enumeration("V_ScaleEnum", "SmallScale"));
  const QORIPLMComponent_var component(Root().get());
  QORPLMValue none;
  EXPECT_EQ(component->GetAttribute("list", none), QOR_PLM_E_NOT_FOUND);
}

TEST_F(OrrinEngAttributes, ThreeMembersWriteThreeAttributes) {
  EXPECT_TRUE(Apply(R"({"name":"A","mass":2.5,"flag":true})"));
  EXPECT_EQ(Saved("name"), "A");
  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.Attribute(ExampleProductStore::kRootId, "mass"), "2.5");
  EXPECT_EQ(reader.Attribute(ExampleProductStore::kRootId, "flag"), "1");
}

TEST_F(OrrinEngAttributes, StringAttributeServiceReturnsTheWritesCode) {
  EXPECT_EQ(OrrinEngAttributesServices::SetStringAttribute(Root(), "V_usage", "Racing"), S_OK);
  EXPECT_EQ(OrrinEngAttributesServices::SetStringAttribute(Root(), "NoSuch", "x"), QOR_PLM_E_NOT_FOUND);
  EXPECT_EQ(OrrinEngAttributesServices::SetStringAttribute(Root(), "mass", "x"), E_INVALIDARG);
  EXPECT_TRUE(FAILED(OrrinEngAttributesServices::SetStringAttribute(QORICkeObject_var(), "V_usage", "x")));
  EXPECT_EQ(Saved("V_usage"), "Racing");
}

}  // namespace
}  // namespace orrinengtest
