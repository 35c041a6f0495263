// Selection objects as typed parameters, written and read through the
// typed-object routines that the command libraries use, and through the wire
// form the host prints and reads.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "OrrinTypedObjectServices.h"
#include "OvnParameters.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnTestObjects.h"
#include "OvnViewTreeKey.h"
#include "QORListPtrOvnSelectionObject.h"

using ovntest::PathOfIds;

namespace {

// Writes selections as typed parameters, reads them back and compares their ids and tree keys,
// both directly and across the JSON text. The fixture makes two selections under one tree key, and
// the tests store them under a name together with the type name in kType. Reads hand out raw
// pointers, which the tests put in a unique_ptr. The last test changes the stored strings before
// the object is rebuilt, and sets the class's static path resolver, which TearDown clears.
std::vector<std::string> Ids(const OvnSelectionObject& s) {
  std::vector<std::string> ids;
  for (const QORUnicodeString& id : s.GetIdPath()) ids.push_back(id.str());
  return ids;
}

class SelectionTypedObjectTest : public ::testing::Test {
 protected:
  // Both conversions append to made_, whose positions count from 1: made_[1] has the ids 0A1B,
  // 2C3D and made_[2] has 0A1B, 4E5F, 6A7B.
  void SetUp() override {
    key_.attach(new OvnViewTreeKey());
    QORPathElement_var a = PathOfIds({"0A1B", "2C3D"});
    QORPathElement_var b = PathOfIds({"0A1B", "4E5F", "6A7B"});
    ASSERT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(a.get(), *key_.get(), made_), S_OK);
    ASSERT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(b.get(), *key_.get(), made_), S_OK);
  }
  // The resolver is set on the class, not on one object, so without this it would stay in place
  // for the tests that follow.
  void TearDown() override { OvnSelectionObject::SetPathResolver(nullptr); }

  OvnSharableVar<OvnViewTreeKey> key_;
  QORListPtrOvnSelectionObject made_;
};

const char* const kType = OvnSelectionObject::_Type;

}  // namespace

TEST_F(SelectionTypedObjectTest, OneObjectRoundTripsThroughTheWireForm) {
  Ovn::Parameters out;
  ASSERT_EQ(OrrinTypedObjectServices::WriteObject(out, "root", kType, *made_[1]), S_OK);

  // What a client receives.
  const nlohmann::json wire = nlohmann::json::parse(out.ToJSON());
  EXPECT_EQ(wire["root"]["$type"], "OvnSelectionObject");
  EXPECT_EQ(wire["root"]["value"]["idPath"], "0A1B/2C3D");
  EXPECT_EQ(wire["root"]["value"]["treeKey"], key_->GetKeyId().str());

  // And what it sends back.
  Ovn::Parameters in;
  ASSERT_EQ(in.FromJSON(out.ToJSON()), S_OK);
  OvnSelectionObject* raw = nullptr;
  ASSERT_EQ(OrrinTypedObjectServices::ReadObject(in, "root", kType, raw), S_OK);
  // The caller owns what the read hands out; taking it over here frees it even when a later
  // assertion ends the test.
  std::unique_ptr<OvnSelectionObject> read(raw);
  ASSERT_TRUE(read);
  EXPECT_EQ(Ids(*read), (std::vector<std::string>{"0A1B", "2C3D"}));
  EXPECT_EQ(read->GetTreeKey(), key_->GetKeyId());
}

TEST_F(SelectionTypedObjectTest, ArraysRoundTripInOrder) {
  Ovn::Parameters out;
  // The list's order is turned round, so the three-id selection has to come back first.
  const std::vector<OvnSelectionObject*> objects{made_[2], made_[1]};
  ASSERT_EQ(OrrinTypedObjectServices::WriteObjectArray(out, "selections", kType, objects), S_OK);
  Ovn::Parameters in;
  ASSERT_EQ(in.FromJSON(out.ToJSON()), S_OK);
  std::vector<OvnSelectionObject*> raw;
  ASSERT_EQ(OrrinTypedObjectServices::ReadObjectArray(in, "selections", kType, raw), S_OK);
  // Ownership is taken before the size is checked, so a wrong count still frees what was read.
  std::vector<std::unique_ptr<OvnSelectionObject>> read(raw.begin(), raw.end());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(Ids(*read[0]), (std::vector<std::string>{"0A1B", "4E5F", "6A7B"}));
  EXPECT_EQ(Ids(*read[1]), (std::vector<std::string>{"0A1B", "2C3D"}));
}

// A selection with no ids and an empty tree key has to survive the trip, although an empty id
// inside a path and a missing tree key are refused below.
TEST_F(SelectionTypedObjectTest, DefaultValueRoundTrips) {
  OvnSelectionObject* raw = nullptr;
  ASSERT_EQ(OvnSelectionObject::GetDefaultValue(raw), S_OK);
  std::unique_ptr<OvnSelectionObject> value(raw);
  Ovn::Parameters params;
  ASSERT_EQ(OrrinTypedObjectServices::WriteObject(params, "fakename", kType, *value), S_OK);
  OvnSelectionObject* back = nullptr;
  ASSERT_EQ(OrrinTypedObjectServices::ReadObject(params, "fakename", kType, back), S_OK);
  std::unique_ptr<OvnSelectionObject> read(back);
  EXPECT_TRUE(read->GetIdPath().empty());
  EXPECT_TRUE(read->GetTreeKey().IsEmpty());
}

TEST_F(SelectionTypedObjectTest, MalformedInputPublishesTheUnserializeError) {
  struct Row {
    const char* name;
    const char* wire;
    HRESULT expected;
    const char* published;  // null: nothing published
  };
  // A value of the right type that cannot be rebuilt gives E_FAIL and one published error; "a//b",
  // for instance, has an empty id between its slashes. A wrong type name or an absent property
  // gives E_INVALIDARG and publishes nothing.
  const Row rows[] = {
      {"empty id", R"({"root":{"$type":"OvnSelectionObject","value":{"idPath":"a//b","treeKey":"K"}}})", E_FAIL,
       "Unserialize Error in Parameters::ReadObject() property <root> type <OvnSelectionObject>"},
      {"no tree key", R"({"root":{"$type":"OvnSelectionObject","value":{"idPath":"a"}}})", E_FAIL,
       "Unserialize Error in Parameters::ReadObject() property <root> type <OvnSelectionObject>"},
      {"another type name", R"({"root":{"$type":"Other","value":{"idPath":"a","treeKey":"K"}}})", E_INVALIDARG,
       nullptr},
      {"absent", R"({})", E_INVALIDARG, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ovn::Parameters in;
    ASSERT_EQ(in.FromJSON(row.wire), S_OK);
    OvnSelectionObject* sentinel = nullptr;
    ASSERT_EQ(OvnSelectionObject::GetDefaultValue(sentinel), S_OK);
    // The read overwrites the pointer it is given, so the sentinel needs this separate owner to be
    // freed.
    const std::unique_ptr<OvnSelectionObject> owned(sentinel);
    OvnSelectionObject* read = sentinel;  // not null, to see it cleared
    EXPECT_EQ(OrrinTypedObjectServices::ReadObject(in, "root", kType, read), row.expected);
    EXPECT_EQ(read, nullptr);
    if (row.published) {
      ASSERT_EQ(in.GetPublishedErrors().size(), 1u);
      EXPECT_EQ(in.GetPublishedErrors()[0].str(), row.published);
    } else {
      EXPECT_TRUE(in.GetPublishedErrors().empty());
    }
  }
}

// The way a model-object descriptor turns a client's {"idPath", "treeKey"} back
// into a path: a default selection written and read back as a set, its
// strings overwritten, unserialised, and asked for its path.
TEST_F(SelectionTypedObjectTest, OverwrittenDefaultSetResolvesThroughTheResolver) {
  // The resolver lambda captures nothing, so what it uses has static storage. Both are set afresh
  // below, because statics keep their contents if the test is repeated in one process.
  static QORPathElement_var resolved;
  static std::vector<std::string> asked;
  resolved = PathOfIds({"0A1B", "2C3D"});
  asked.clear();
  OvnSelectionObject::SetPathResolver(
      [](const std::vector<QORUnicodeString>& idPath, const QORUnicodeString& treeKey, QORPathElement*& path) {
        for (const QORUnicodeString& id : idPath) asked.push_back(id.str());
        asked.push_back(treeKey.str());
        // The path is handed out with a reference of its own, so releasing it leaves the one in
        // resolved intact.
        resolved->AddRef();
        path = resolved.get();
        return S_OK;
      });

  OvnSelectionObject* raw = nullptr;
  ASSERT_EQ(OvnSelectionObject::GetDefaultValue(raw), S_OK);
  std::unique_ptr<OvnSelectionObject> value(raw);
  Ovn::Parameters params;
  ASSERT_EQ(OrrinTypedObjectServices::WriteObject(params, "fakename", kType, *value), S_OK);
  Ovn::Parameters set;
  // The stored object is opened as a parameter set, which lets its two strings be replaced before
  // any selection is built from them.
  ASSERT_EQ(params.ReadParameters("fakename", kType, set), S_OK);
  ASSERT_EQ(set.WriteString("idPath", QORUnicodeString("0A1B/2C3D")), S_OK);
  ASSERT_EQ(set.WriteString("treeKey", key_->GetKeyId()), S_OK);

  const Ovn::UnserializeFunction unserialize =
      Ovn::Parameters::GetUnserializeFunction(set, kType, typeid(OvnSelectionObject));
  ASSERT_NE(unserialize, nullptr);
  std::unique_ptr<OvnSelectionObject> selection(static_cast<OvnSelectionObject*>(unserialize(set)));
  ASSERT_TRUE(selection);
  QORPathElement_var path;
  ASSERT_EQ(selection->GetPathElement(*path.put()), S_OK);
  EXPECT_EQ(path.get(), resolved.get());
  EXPECT_EQ(asked, (std::vector<std::string>{"0A1B", "2C3D", key_->GetKeyId().str()}));
  path.reset();
  resolved.reset();
}
