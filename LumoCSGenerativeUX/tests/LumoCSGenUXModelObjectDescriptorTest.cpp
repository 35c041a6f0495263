// The model-object descriptor through the services library's exported class:
// parsing a client's JSON twice and more, the value of each type, the linked
// objects, the path element resolved through the selection's unserialiser,
// and the properties a modeler marks for serialisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LumoCSGenUXModelObjectDescriptor.h"
#include "OvnSelectionObject.h"
#include "QORObject.h"
#include "QORPathElement.h"
#include "QORUuid.h"

namespace {

using Descriptor = LumoCSGenUXModelObjectDescriptor;
using Keys = std::vector<QORUnicodeString>;

// A descriptor held as the modelers hold it, released at the end of a test.
LumoCSGenUXModelObjectDescriptor_var NewDescriptor() {
  // attach takes over the reference that new created, so no Release follows. Constructing the
  // handle from the raw pointer would add a second reference and the descriptor would outlive the
  // test.
  LumoCSGenUXModelObjectDescriptor_var d;
  d.attach(new Descriptor());
  return d;
}

// A text that does not parse is recorded as a failure but the stream is still returned, so a typo
// in a test's JSON shows up here first and then in the checks that follow.
JSON::JIStream Json(const std::string& text) {
  JSON::JIStream json;
  EXPECT_TRUE(json.Parse(text, true)) << text;
  return json;
}

// Works on its own copy, leaving the descriptor's list in place. It is used where the set of keys
// matters and their order does not.
Keys Sorted(Keys keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The resolver of the process during a test: each id path resolves to a new
// path of plain objects whose late types are the ids.
struct Resolved {
  // Kept at file scope because the resolver is a plain function without a context argument; it has
  // no other way to tell a test what it was asked.
  int calls = 0;
  std::vector<QORUnicodeString> idPath;
  QORUnicodeString treeKey;
} resolved;

// Stands in for the lookup in a real tree. It records its input and builds one object per id, so a
// test can check both what was asked and what came back. The new path is passed out with the
// reference from new.
HRESULT TestResolver(const std::vector<QORUnicodeString>& idPath, const QORUnicodeString& treeKey,
                     QORPathElement*& path) {
  ++resolved.calls;
  resolved.idPath = idPath;
  resolved.treeKey = treeKey;
  path = new QORPathElement();
  for (const QORUnicodeString& id : idPath) {
    QORBaseUnknown_var object;
    // The handle owns the new object for one turn of the loop; the path keeps it alive from then
    // on.
    object.attach(new QORObject(id.ConvertToChar()));
    path->AddChildElement(object.get());
  }
  return S_OK;
}

class LumoCSGenUXModelObjectDescriptorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the record first, so the number of calls counts from zero in each test.
    resolved = Resolved();
    // The resolver is shared by the whole process, so the one replaced is kept and put back in
    // TearDown; otherwise later tests would go on resolving through this file.
    previous_ = OvnSelectionObject::SetPathResolver(TestResolver);
  }
  void TearDown() override { OvnSelectionObject::SetPathResolver(previous_); }

  OvnSelectionObject::PathResolver previous_ = nullptr;
  Ovn::Parameters parameters_;
};

// A new descriptor can be identified before any JSON arrives: its id is the 36-character text of
// its own uuid. Two new descriptors therefore have different ids, and a client's "id" key later
// replaces the text.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, StartsUnparsedWithAUuidOfItsOwnAsId) {
  LumoCSGenUXModelObjectDescriptor_var a = NewDescriptor(), b = NewDescriptor();
  ASSERT_TRUE(a->uuid);
  EXPECT_EQ(a->id.str(), a->uuid->ToString());
  EXPECT_EQ(a->id.str().size(), 36u);
  QORUuid parsed;
  EXPECT_EQ(QORUuid::Parse(a->id.str(), parsed), S_OK);
  EXPECT_NE(a->id, b->id);

  EXPECT_FALSE(a->hasParsed());
  EXPECT_EQ(a->GetType(), Descriptor::None);
  EXPECT_EQ(a->dimension, -999);
  // The basic properties are a table from key to field, while "value" is the one complex property,
  // since its reading depends on the type. Derived descriptors add to both, so these numbers are
  // their starting point.
  EXPECT_EQ(a->basicProperties.size(), 16u);
  EXPECT_EQ(a->complexPropertyNames, Keys{"value"});

  const QORMetaClass* meta = a->GetMetaObject();
  EXPECT_STREQ(meta->GetName(), "LumoCSGenUXModelObjectDescriptor");
  EXPECT_STREQ(meta->GetFramework(), "LumoCSGenerativeUX");
  EXPECT_EQ(meta->GetParent(), &QORMetaClass::BaseUnknown());
  EXPECT_TRUE(a->IsA("LumoCSGenUXModelObjectDescriptor"));
  // IsA compares with the object's own class, IsAKindOf also with its parents, so the base name is
  // refused by the first and accepted by the second.
  EXPECT_FALSE(a->IsA("QORBaseUnknown"));
  EXPECT_TRUE(a->IsAKindOf("QORBaseUnknown"));
  EXPECT_FALSE(a->IsAKindOf("QORPathElement"));
  // Answers its own identifier, as the linked-object walks ask.
  LumoCSGenUXModelObjectDescriptor_var queried(static_cast<QORBaseUnknown*>(a.get()));
  EXPECT_EQ(queried.get(), a.get());
}

// Two lists describe a parse: dumped holds the known keys present in the JSON, modified those
// whose value differed from the held one. Both are built anew each time, so after the second parse
// the first list is the same and the second is empty.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, ASecondParseOfTheSameJsonDumpsEveryKeyAndModifiesNone) {
  // Sixteen keys, of which fifteen are known. The unknown one is skipped without making the parse
  // fail.
  const JSON::JIStream json = Json(
      R"({"name":"Pad.1","label":"Length","objectUUID":"u-1","type":"LENGTH","value":12.5,"dimension":1,)"
      R"("role":"r","icon":"I","isActive":false,"isReadOnly":true,"isDynamic":true,"graphicalRep":"g",)"
      R"("isNotInModel":true,"suggestionPath":["a","b"],"id":"client-id","unknownKey":3})");
  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  ASSERT_EQ(d->Parse(parameters_, json, false), S_OK);
  EXPECT_TRUE(d->hasParsed());

  const Keys dumped = {"dimension",  "graphicalRep", "icon",           "id",    "isActive",
                       "isDynamic",  "isNotInModel", "isReadOnly",     "label", "name",
                       "objectUUID", "role",         "suggestionPath", "type",  "value"};
  EXPECT_EQ(Sorted(d->dumpedProperties), Sorted(dumped));
  // isActive arrives with the value it had already.
  Keys modified = dumped;
  modified.erase(std::find(modified.begin(), modified.end(), "isActive"));
  EXPECT_EQ(Sorted(d->modifiedProperties), Sorted(modified));
  EXPECT_FALSE(d->hasPropertyBeenDumped("unknownKey"));

  EXPECT_EQ(d->name, "Pad.1");
  EXPECT_EQ(d->id, "client-id");
  EXPECT_EQ(d->dimension, 1);
  EXPECT_TRUE(d->isReadOnly);
  EXPECT_EQ(d->suggestionPath, (Keys{"a", "b"}));
  EXPECT_EQ(d->GetType(), Descriptor::Length);
  // A length is stored in the double part of the value, here 12.5.
  EXPECT_EQ(d->value.doubleValue, 12.5);

  ASSERT_EQ(d->Parse(parameters_, json, false), S_OK);
  EXPECT_EQ(Sorted(d->dumpedProperties), Sorted(dumped));
  EXPECT_TRUE(d->modifiedProperties.empty());

  // A third JSON that changes one key and leaves others out.
  d->Parse(parameters_, Json(R"({"name":"Pad.2","value":12.5})"), false);
  EXPECT_EQ(d->dumpedProperties, (Keys{"name", "value"}));
  // Both keys are in the JSON but 12.5 is the value already held, so the name alone counts as
  // modified.
  EXPECT_EQ(d->modifiedProperties, (Keys{"name"}));
  EXPECT_TRUE(d->isReadOnly);  // absent keys keep their values
}

// Each row starts from a new descriptor, so the first read is compared with default values. S_OK
// means stored, S_FALSE means equal to what was there, E_FAIL means that the type name is not
// known.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, TheTypeNameChoosesHowTheValueIsRead) {
  const struct {
    const char* type;
    const char* value;
    Descriptor::ParameterType valueType;
    HRESULT first;
  } rows[] = {
      {"LENGTH", "0.25", Descriptor::Length, S_OK},
      {"Real", "-3", Descriptor::Real, S_OK},
      {"ANGLE", "90.5", Descriptor::Angle, S_OK},
      {"real", "1.5", Descriptor::Real, S_OK},  // a type name matches whatever its letter case
      {"Boolean", "true", Descriptor::Boolean, S_OK},
      {"Boolean", "false", Descriptor::Boolean, S_FALSE},  // the stored value already
      {"Integer", "7", Descriptor::Integer, S_OK},
      {"String", "\"abc\"", Descriptor::String, S_OK},
      {"Vector", "[1,2,3]", Descriptor::Vector, S_OK},
      {"Matrix", "\"[[1,2],[3,4]]\"", Descriptor::Matrix, S_OK},
      {"Unknown", "1", Descriptor::None, E_FAIL},
      {"", "1", Descriptor::None, E_FAIL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.value);
    LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
    // The value is inserted as raw JSON, which is why the string and matrix rows carry quotes of
    // their own.
    const JSON::JIStream json =
        Json(std::string(R"({"type":")") + row.type + R"(","value":)" + row.value + "}");
    d->Parse(parameters_, json, false);
    EXPECT_EQ(d->GetType(), row.valueType);
    // Parse does not show the result of the value read, so it is checked through the mark it
    // leaves: just an S_OK puts "value" into the modified list.
    EXPECT_EQ(d->hasPropertyBeenModified("value"), row.first == S_OK);
    // Again with the same JSON: nothing changes.
    EXPECT_EQ(d->ParseValue(json), row.first == E_FAIL ? E_FAIL : S_FALSE);
  }

  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  d->Parse(parameters_, Json(R"({"type":"Vector","value":[1,2,3]})"), false);
  // The same descriptor is used from here on, to follow a value through changes. A new vector
  // replaces the old one: [1,2,3] then [1,2,4] leaves three numbers, not six.
  EXPECT_EQ(d->value.vectorValue, (std::vector<double>{1, 2, 3}));
  d->Parse(parameters_, Json(R"({"type":"Vector","value":[1,2,4]})"), false);
  EXPECT_EQ(d->modifiedProperties, Keys{"value"});
  EXPECT_EQ(d->value.vectorValue, (std::vector<double>{1, 2, 4}));

  d->Parse(parameters_, Json(R"({"type":"Matrix","value":"[[1,2],[3,4]]"})"), false);
  EXPECT_EQ(d->GetType(), Descriptor::Matrix);
  EXPECT_EQ(d->value.matrixValue, (Descriptor::MatrixValue{{1, 2}, {3, 4}}));
  // The type text is compared like any other key, so going from Vector to Matrix marks it along
  // with the value.
  EXPECT_EQ(Sorted(d->modifiedProperties), (Keys{"type", "value"}));

  // A type without a value in the JSON: the type is known, nothing is read.
  d->Parse(parameters_, Json(R"({"type":"Integer"})"), false);
  EXPECT_EQ(d->GetType(), Descriptor::Integer);
  EXPECT_EQ(d->modifiedProperties, Keys{"type"});
  // A value that comes without its type is not stored here: the JSON offers 4, the answer is
  // S_FALSE and the integer stays 0.
  EXPECT_EQ(d->ParseValue(Json(R"({"value":4})")), S_FALSE);
  EXPECT_EQ(d->value.intValue, 0);
}

// A matrix arrives as text and is cut into rows at its brackets. A missing last bracket is
// tolerated, but a closing one too many gives no rows at all. As those cases also answer S_OK, a
// caller must look at the rows; of these texts just the empty one is an error.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, MatrixTextsAreReadRowByRow) {
  using M = Descriptor::MatrixValue;
  const struct {
    const char* text;
    HRESULT result;
    M matrix;
  } rows[] = {
      {"[[1,0,0],[0,1,0]]", S_OK, {{1, 0, 0}, {0, 1, 0}}},
      {"[[1.5,-2e1]]", S_OK, {{1.5, -20}}},
      {"[1,2]", S_OK, {{1, 2}}},
      {"[[1,2],[3,4]", S_OK, {{1, 2}, {3, 4}}},
      {"", E_FAIL, {}},
      {"[]", S_OK, {{}}},
      {"no matrix", S_OK, {}},
      {"1,2]", S_OK, {}},        // a closing bracket with no opening one
      {"[[a,b]]", S_OK, {}},     // rows that are not JSON
      {"[[1],[2]]]", S_OK, {}},  // one closing bracket too many
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
    // New for each row, because the parser adds to the matrix it is given.
    M matrix;
    EXPECT_EQ(d->ParseMatrixAsArrays(row.text, matrix), row.result);
    EXPECT_EQ(matrix, row.matrix);
  }
  // Rows are appended to what the matrix holds.
  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  M matrix{{9}};
  d->ParseMatrixAsArrays("[[1],[2]]", matrix);
  // The parser does not clear its output, so a caller that wants just the new rows has to pass an
  // empty matrix.
  EXPECT_EQ(matrix, (M{{9}, {1}, {2}}));
}

// The type text and the value type derived from it change together or not at all: an unknown name
// leaves ANGLE and Angle both in place.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, SetTypeAcceptsOnlyKnownTypeNames) {
  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  d->setType("ANGLE");
  EXPECT_EQ(d->type, "ANGLE");
  EXPECT_EQ(d->GetType(), Descriptor::Angle);
  d->setType("Unknown");
  EXPECT_EQ(d->type, "ANGLE");
  EXPECT_EQ(d->GetType(), Descriptor::Angle);

  LumoCSGenUXModelObjectDescriptor_var fresh = NewDescriptor();
  fresh->setType("Unknown");
  EXPECT_TRUE(fresh->type.IsEmpty());
  EXPECT_EQ(fresh->GetType(), Descriptor::None);
  // Without a type the value cannot be interpreted, so reading it fails and the type remains None.
  EXPECT_EQ(fresh->ParseValue(Json(R"({"value":1})")), E_FAIL);
  EXPECT_EQ(fresh->GetType(), Descriptor::None);
}

// An update succeeds when the key exists, its kind matches the method and the value differs; it
// then stores the value and marks the key for serialisation. The answer is true for a marked key,
// even if this particular call changed nothing.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, KeyedUpdatesStoreOnlyValuesOfTheirOwnKind) {
  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  d->Parse(parameters_, Json(R"({"name":"Pad.1","label":"L","dimension":2,"isActive":true})"), false);

  // The same value is no change until the key was once changed.
  EXPECT_FALSE(d->updateStringProperty("name", "Pad.1"));
  EXPECT_FALSE(d->hasPropertyToBeSerialized("name"));
  EXPECT_TRUE(d->updateStringProperty("name", "Pad.2"));
  EXPECT_EQ(d->name, "Pad.2");
  // The value is equal this time, but the mark from the call before is still set, hence true. Once
  // the marks are cleaned, the same call answers false.
  EXPECT_TRUE(d->updateStringProperty("name", "Pad.2"));
  EXPECT_TRUE(d->hasPropertyToBeSerialized("name"));
  // Property names are case-sensitive, unlike the type names of a value.
  EXPECT_FALSE(d->hasPropertyToBeSerialized("Name"));
  d->CleanSerializedPropertiesMap();
  EXPECT_FALSE(d->updateStringProperty("name", "Pad.2"));

  // Unknown keys and keys of another kind store nothing.
  EXPECT_FALSE(d->updateIntProperty("label", 3));
  EXPECT_EQ(d->label, "L");
  EXPECT_FALSE(d->updateStringProperty("dimension", "3"));
  EXPECT_FALSE(d->updateBooleanProperty("noSuchKey", true));
  EXPECT_FALSE(d->updateIntVectorProperty("suggestionPath", {1}));
  // None of the refused updates may leave a mark, or the object would be sent to the client
  // without a change.
  EXPECT_TRUE(d->propertiesToSerialize.empty());

  EXPECT_TRUE(d->updateIntProperty("dimension", 3));
  EXPECT_EQ(d->dimension, 3);
  EXPECT_FALSE(d->updateBooleanProperty("isActive", true));
  EXPECT_TRUE(d->updateBooleanProperty("isActive", false));
  EXPECT_FALSE(d->isActive);
  EXPECT_TRUE(d->updateStringVectorProperty("suggestionPath", {"x"}));
  EXPECT_EQ(d->suggestionPath, Keys{"x"});

  // An object property is kept as JSON. It is compared with the JSON held before, so sending the
  // same address after a clean is no change.
  JSON::JOStream address;
  address.Add("idPath", "a/b");
  address.Add("treeKey", "k");
  EXPECT_TRUE(d->updateObjectProperty("pathElement", address));
  EXPECT_EQ(d->pathElementData.Stringify(), address.Stringify());
  d->CleanSerializedPropertiesMap();
  EXPECT_FALSE(d->updateObjectProperty("pathElement", address));
  EXPECT_FALSE(d->updateObjectProperty("name", address));

  EXPECT_EQ(d->propertiesToSerialize, Keys{});
  d->setPropertyAsSerialized("custom");
  // The second call adds no duplicate. Marking does not look the name up either: "custom" is not a
  // property of this descriptor.
  d->setPropertyAsSerialized("custom");
  EXPECT_EQ(d->propertiesToSerialize, Keys{"custom"});
}

// The seven update methods write different parts of one value, yet share the single mark "value".
// Each row runs its update, cleans the marks and repeats it, which must then count as no change.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, ValueUpdatesMarkTheValue) {
  using M = Descriptor::MatrixValue;
  const struct {
    const char* name;
    // Lambdas without captures convert to plain function pointers, so each row can name its method
    // and argument without a wrapper type.
    bool (*update)(Descriptor&);  // a change of the value part
    bool (*same)(Descriptor&);    // the value it holds after that
  } rows[] = {
      {"boolean", [](Descriptor& d) { return d.updateBooleanValueProperty(true); },
       [](Descriptor& d) { return d.updateBooleanValueProperty(true); }},
      {"double", [](Descriptor& d) { return d.updateDoubleValueProperty(2.5); },
       [](Descriptor& d) { return d.updateDoubleValueProperty(2.5); }},
      {"integer", [](Descriptor& d) { return d.updateIntValueProperty(-4); },
       [](Descriptor& d) { return d.updateIntValueProperty(-4); }},
      {"matrix",
       [](Descriptor& d) {
         return d.updateMatrixValueProperty(M{{1, 2}});
       },
       [](Descriptor& d) {
         return d.updateMatrixValueProperty(M{{1, 2}});
       }},
      {"strings", [](Descriptor& d) { return d.updateStringsValueProperty({"a"}); },
       [](Descriptor& d) { return d.updateStringsValueProperty({"a"}); }},
      {"string", [](Descriptor& d) { return d.updateStringValueProperty("s"); },
       [](Descriptor& d) { return d.updateStringValueProperty("s"); }},
      {"vector",
       [](Descriptor& d) {
         return d.updateVectorValueProperty({1, 2, 3});
       },
       [](Descriptor& d) {
         return d.updateVectorValueProperty({1, 2, 3});
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
    EXPECT_TRUE(row.update(*d.get()));
    EXPECT_EQ(d->propertiesToSerialize, Keys{"value"});
    // Needed before the repeat: with the mark of the first update still set, the checks below
    // could not tell a new change from the old one.
    d->CleanSerializedPropertiesMap();
    EXPECT_FALSE(row.same(*d.get()));
    EXPECT_FALSE(d->hasPropertyToBeSerialized("value"));
  }
  // The defaults are no change.
  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  EXPECT_FALSE(d->updateDoubleValueProperty(0.0));
  EXPECT_FALSE(d->updateStringValueProperty(""));

  // A list of strings replaces the other parts of the value.
  d->updateDoubleValueProperty(1.0);
  d->updateIntValueProperty(2);
  d->updateBooleanValueProperty(true);
  d->updateStringValueProperty("s");
  d->updateVectorValueProperty({1});
  d->updateMatrixValueProperty({{1}});
  EXPECT_TRUE(d->updateStringsValueProperty({"x", "y"}));
  EXPECT_EQ(d->value.doubleValue, 0.0);
  EXPECT_EQ(d->value.intValue, 0);
  EXPECT_FALSE(d->value.boolValue);
  EXPECT_TRUE(d->value.stringValue.IsEmpty());
  EXPECT_TRUE(d->value.vectorValue.empty());
  EXPECT_TRUE(d->value.matrixValue.empty());
  EXPECT_EQ(d->value.stringsValue, (Keys{"x", "y"}));
}

// A list of strings as value goes with linked objects, one descriptor for each entry. The linked
// ones are parsed in full and belong to the outer descriptor, which passes cleaning and resetting
// on to them.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, LinkedObjectsBecomeDescriptorsOfTheirOwn) {
  const JSON::JIStream json = Json(
      R"({"name":"Chooser","type":"Real","value":["first"],)"
      R"("linkedObjects":[{"name":"A","type":"Real","value":1.5},{"name":"B","type":"Integer","value":2}]})");
  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  d->Parse(parameters_, json, false);
  // The JSON says "Real", but its value is an array that comes with linked objects, so the value
  // is read as a list of strings and the type follows.
  EXPECT_EQ(d->GetType(), Descriptor::StringList);
  EXPECT_EQ(d->value.stringsValue, Keys{"first"});
  EXPECT_TRUE(d->hasPropertyBeenModified("value"));
  EXPECT_TRUE(d->hasPropertyBeenModified("linkedObjects"));
  ASSERT_EQ(d->linkedObjects.size(), 2u);
  // The list holds general object handles; constructing the typed handle queries for the
  // descriptor's interface. The handles a and b also keep both alive after the list is emptied, so
  // the reset further down can be observed.
  LumoCSGenUXModelObjectDescriptor_var a(d->linkedObjects[0].get());
  LumoCSGenUXModelObjectDescriptor_var b(d->linkedObjects[1].get());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->name, "A");
  EXPECT_TRUE(a->hasParsed());
  EXPECT_EQ(a->GetType(), Descriptor::Real);
  EXPECT_EQ(a->value.doubleValue, 1.5);
  EXPECT_EQ(b->GetType(), Descriptor::Integer);
  EXPECT_EQ(b->value.intValue, 2);

  // The same JSON again keeps the linked objects and changes nothing.
  d->Parse(parameters_, json, false);
  EXPECT_TRUE(d->modifiedProperties.empty());
  ASSERT_EQ(d->linkedObjects.size(), 2u);
  // Same address, so the existing descriptor was kept and not replaced by an equal one. Handles
  // held elsewhere thus stay valid over an unchanged parse.
  EXPECT_EQ(d->linkedObjects[0].get(), static_cast<QORBaseUnknown*>(a.get()));

  // Cleaning the marks reaches the linked descriptors.
  EXPECT_TRUE(a->updateStringProperty("name", "A2"));
  d->CleanSerializedPropertiesMap();
  EXPECT_FALSE(a->hasPropertyToBeSerialized("name"));

  // An empty list releases them: each is reset first.
  d->Parse(parameters_, Json(R"({"linkedObjects":[]})"), false);
  EXPECT_TRUE(d->linkedObjects.empty());
  EXPECT_TRUE(d->hasPropertyBeenModified("linkedObjects"));
  // The strings belong to the linked objects and are cleared together with them, even though this
  // JSON has no "value" key.
  EXPECT_TRUE(d->value.stringsValue.empty());
  EXPECT_TRUE(a->name.IsEmpty());
  EXPECT_EQ(a->GetType(), Descriptor::None);
}

// The JSON holds an address, not the path itself: the ids joined by "/" and the key of the tree.
// Parse turns it into a selection object and lets the process-wide resolver build the path, unless
// its last argument is true.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, ThePathElementIsResolvedFromTheSelectionAddress) {
  const JSON::JIStream json = Json(R"({"pathElement":{"idPath":"Root/Part/Pad","treeKey":"tree-1"}})");
  LumoCSGenUXModelObjectDescriptor_var skipped = NewDescriptor();
  skipped->Parse(parameters_, json, true);
  EXPECT_FALSE(skipped->pathElement);
  // With that argument set the resolver is not even asked, so such a parse needs no live session.
  EXPECT_EQ(resolved.calls, 0);

  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  d->Parse(parameters_, json, false);
  ASSERT_TRUE(d->pathElement);
  EXPECT_EQ(resolved.calls, 1);
  EXPECT_EQ(resolved.idPath, (Keys{"Root", "Part", "Pad"}));
  EXPECT_EQ(resolved.treeKey, "tree-1");
  ASSERT_EQ(d->pathElement->GetSize(), 3);
  // Path elements are counted from 1, so the third of three is the leaf.
  EXPECT_STREQ(d->pathElement->GetElement(3)->GetLateType(), "Pad");
  // The selection travelled through the caller's parameters.
  EXPECT_TRUE(parameters_.Exists("fakename"));

  // Unchanged address: the path is kept, not resolved again.
  QORPathElement* first = d->pathElement.get();
  d->Parse(parameters_, json, false);
  // The address is compared before any resolving, which saves a lookup per parse and keeps
  // pointers to the path valid.
  EXPECT_EQ(resolved.calls, 1);
  EXPECT_EQ(d->pathElement.get(), first);

  d->Parse(parameters_, Json(R"({"pathElement":{"idPath":"Root/Other","treeKey":"tree-1"}})"), false);
  // A different id path is enough to resolve again, although the tree key stayed the same.
  EXPECT_EQ(resolved.calls, 2);
  ASSERT_TRUE(d->pathElement);
  EXPECT_EQ(d->pathElement->GetSize(), 2);

  d->Reset();
  EXPECT_FALSE(d->pathElement);
}

// Provokes the failure by registering the selection type without its reading function. The parse
// as a whole still completes; the path stays empty and the reason is published on the request's
// parameters.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, ASelectionThatCannotBeReadIsReportedOnTheParameters) {
  const char* type = OvnSelectionObject::_Type;
  const std::type_info& rtti = typeid(OvnSelectionObject);
  const Ovn::SerializeFunction serialize = Ovn::Parameters::GetSerializeFunction(type, rtti);
  const Ovn::UnserializeFunction unserialize =
      Ovn::Parameters::GetUnserializeFunction(parameters_, type, rtti);
  // Both functions are checked before the registration is changed: they are needed to restore it,
  // and a test that ended after the change would leave it broken for the following ones.
  ASSERT_NE(serialize, nullptr);
  ASSERT_NE(unserialize, nullptr);
  Ovn::Parameters::RegisterSerializer(type, rtti, serialize, nullptr);

  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  d->Parse(parameters_, Json(R"({"pathElement":{"idPath":"Root","treeKey":"t"}})"), false);
  // Restored right after the parse and ahead of the checks, so their outcome cannot affect other
  // tests.
  Ovn::Parameters::RegisterSerializer(type, rtti, serialize, unserialize);

  EXPECT_FALSE(d->pathElement);
  EXPECT_TRUE(d->hasParsed());
  EXPECT_EQ(parameters_.GetPublishedErrors(),
            Keys{"Parameters::ReadAsObject() unserialization failed type <OvnSelectionObject>"});
}

// A modeler's descriptor with properties of its own.
class CustomDescriptor : public Descriptor {
 public:
  // The table receives the addresses of this object's own fields, so its entries are valid for the
  // lifetime of this object. The third entry reuses "name", which the base class has already
  // registered as a string, to show that an existing key keeps its entry.
  CustomDescriptor() {
    insertCustomBasicModelObjectProperties({{"count", {JSONPropertyInteger, &count}},
                                            {"ids", {JSONPropertyIntegerList, &ids}},
                                            {"name", {JSONPropertyInteger, &count}}});
    insertCustomComplexModelObjectProperties({"extra"});
  }
  int32_t count = 0;
  std::vector<int32_t> ids;
};

TEST_F(LumoCSGenUXModelObjectDescriptorTest, DerivedDescriptorsAddPropertiesOfTheirOwn) {
  // The handle has the derived type but uses the base interface's identifier, as the derived class
  // declares none of its own.
  QORVar<CustomDescriptor, &IID_LumoCSGenUXModelObjectDescriptor> d;
  d.attach(new CustomDescriptor());
  // The base's 16 plus "count" and "ids"; the second "name" adds nothing.
  EXPECT_EQ(d->basicProperties.size(), 18u);
  EXPECT_EQ(d->basicProperties.at("name").first, JSONPropertyString);  // kept its entry

  d->Parse(parameters_, Json(R"({"count":4,"ids":[1,2],"name":"N","extra":{"x":1}})"), false);
  EXPECT_EQ(d->count, 4);
  EXPECT_EQ(d->ids, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(d->name, "N");
  EXPECT_TRUE(d->hasPropertyBeenDumped("extra"));
  // A complex property that the base class does not know is noted as present, but not as modified:
  // reading it is up to the derived class.
  EXPECT_FALSE(d->hasPropertyBeenModified("extra"));

  EXPECT_TRUE(d->updateIntVectorProperty("ids", {3}));
  EXPECT_EQ(d->ids, std::vector<int32_t>{3});
  EXPECT_FALSE(d->updateIntProperty("count", 4));

  // 7 is none of the property kinds, and the field must then stay untouched: the JSON offers 5 and
  // count remains 4.
  EXPECT_EQ(d->ParseUpdateAndCheckBasicProperty("count", static_cast<JSONPropertyType>(7), &d->count,
                                                Json(R"({"count":5})")),
            E_FAIL);
  EXPECT_EQ(d->count, 4);
}

// Reset empties the identity, the value and the dumped list, but not everything: the type text,
// the icon, the parsed flag and the serialisation marks remain. The value type does become None,
// so it no longer matches the type text.
TEST_F(LumoCSGenUXModelObjectDescriptorTest, ResetForgetsTheObjectButNotItsType) {
  LumoCSGenUXModelObjectDescriptor_var d = NewDescriptor();
  d->Parse(parameters_,
           Json(R"({"name":"N","label":"L","role":"R","objectUUID":"U","type":"String","value":"v",)"
                R"("suggestionPath":["s"],"icon":"I"})"),
           false);
  // Leaves both a number to be cleared and a mark on "value" that has to survive the reset.
  d->updateIntValueProperty(3);
  d->Reset();
  EXPECT_TRUE(d->dumpedProperties.empty());
  EXPECT_EQ(d->GetType(), Descriptor::None);
  // The id is emptied too and does not fall back to the uuid's text, so a reset descriptor has no
  // id until one is given to it.
  for (const QORUnicodeString* s : {&d->name, &d->label, &d->role, &d->id, &d->objectUUID})
    EXPECT_TRUE(s->IsEmpty());
  EXPECT_TRUE(d->value.stringValue.IsEmpty());
  EXPECT_EQ(d->value.intValue, 0);
  EXPECT_TRUE(d->suggestionPath.empty());
  EXPECT_EQ(d->type, "String");
  EXPECT_EQ(d->icon, "I");
  EXPECT_TRUE(d->hasParsed());
  EXPECT_TRUE(d->hasPropertyToBeSerialized("value"));
}

}  // namespace
