// Selection objects: made from a path in a view tree, their typed-object
// form, the default value, the path query with and without a resolver, and
// the list that owns them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "OvnParameters.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnTestHooks.h"
#include "OvnTestObjects.h"
#include "OvnViewTreeKey.h"
#include "QORListPtrOvnSelectionObject.h"

using ovntest::IdObject;
using ovntest::PathOfIds;

namespace {

// Converts to plain strings, which compare directly with literals and print readably when a check
// fails.
std::vector<std::string> Ids(const OvnSelectionObject& s) {
  std::vector<std::string> ids;
  for (const QORUnicodeString& id : s.GetIdPath()) ids.push_back(id.str());
  return ids;
}

// attach takes over the reference the new object starts with instead of adding one, so the key
// begins with a count of one. An extra reference here would keep keys alive after their variable
// is reset.
OvnSharableVar<OvnViewTreeKey> NewKey() {
  OvnSharableVar<OvnViewTreeKey> key;
  key.attach(new OvnViewTreeKey());
  return key;
}

// What the resolver of the test received and gives back.
struct ResolverScript {
  // Set back to zero by the tests where needed; the resolver itself only counts up.
  int calls = 0;
  std::vector<std::string> idPath;
  std::string treeKey;
  // Independent of `give`, so a test can pair a failure with a path, or a success with none.
  HRESULT result = S_OK;
  QORPathElement_var give;  // handed out with a reference, also with a failure
};
// A global, because the resolver is a plain function and receives no context through which a test
// could pass its own state. The fixture's TearDown resets it.
ResolverScript script;

HRESULT ScriptedResolver(const std::vector<QORUnicodeString>& idPath, const QORUnicodeString& treeKey,
                         QORPathElement*& path) {
  ++script.calls;
  // Each call replaces the recorded ids, so a check sees the latest call alone.
  script.idPath.clear();
  for (const QORUnicodeString& id : idPath) script.idPath.push_back(id.str());
  script.treeKey = treeKey.str();
  path = nullptr;
  if (script.give) {
    // The receiver gets a reference of its own to release, while the script keeps the one it
    // holds. Without this call the same reference would be released twice.
    script.give->AddRef();
    path = script.give.get();
  }
  return script.result;
}

// Looks up the function by class name and type in the registry; the tests here register nothing
// themselves.
Ovn::SerializeFunction Serializer() {
  return Ovn::Parameters::GetSerializeFunction(OvnSelectionObject::_Type, typeid(OvnSelectionObject));
}

// Null stands for two cases, no function registered or a set the function refuses. Otherwise the
// caller owns the object.
std::unique_ptr<OvnSelectionObject> Unserialize(const Ovn::Parameters& nested) {
  const Ovn::UnserializeFunction f =
      Ovn::Parameters::GetUnserializeFunction(nested, OvnSelectionObject::_Type, typeid(OvnSelectionObject));
  if (!f) return nullptr;
  return std::unique_ptr<OvnSelectionObject>(static_cast<OvnSelectionObject*>(f(nested)));
}

class SelectionObjectTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The resolver is shared by the whole process, so one left installed would answer path queries
    // in later tests.
    OvnSelectionObject::SetPathResolver(nullptr);
    // Assigning a fresh script also drops the reference to the path that the last test gave.
    script = ResolverScript();
  }
  OvnSharableVar<OvnViewTreeKey> key_ = NewKey();
};

// A selection object that counts its destruction, to see who deletes it.
int deletedSelections = 0;
class CountedSelection : public OvnSelectionObject {
 public:
  // Overrides a virtual destructor, so the count also rises when an object is deleted through an
  // OvnSelectionObject pointer, as the list does.
  ~CountedSelection() override { ++deletedSelections; }
};

}  // namespace

TEST(OvnSelectionObjectType, TypeNameIsTheClassName) { EXPECT_STREQ(OvnSelectionObject::_Type, "OvnSelectionObject"); }

TEST(OvnViewTreeKey, EachKeyHasItsOwnId) {
  OvnSharableVar<OvnViewTreeKey> a = NewKey();
  OvnSharableVar<OvnViewTreeKey> b = NewKey();
  EXPECT_FALSE(a->GetKeyId().IsEmpty());
  EXPECT_NE(a->GetKeyId(), b->GetKeyId());
  EXPECT_EQ(a->GetRefCount(), 1u);
}

TEST_F(SelectionObjectTest, DefaultValueDesignatesNothing) {
  // Installed only to show that it is not asked: with no ids recorded, the query fails before
  // reaching it.
  OvnSelectionObject::SetPathResolver(ScriptedResolver);
  OvnSelectionObject* raw = nullptr;
  ASSERT_EQ(OvnSelectionObject::GetDefaultValue(raw), S_OK);
  ASSERT_NE(raw, nullptr);
  std::unique_ptr<OvnSelectionObject> value(raw);
  EXPECT_TRUE(value->GetIdPath().empty());
  EXPECT_TRUE(value->GetTreeKey().IsEmpty());

  QORPathElement_var sentinel = ovntest::NewPath();
  // A borrowed pointer without a reference of its own. `sentinel` keeps the object alive and
  // releases it, so the query may overwrite the pointer without a leak.
  QORPathElement* path = sentinel.get();  // not null, to see it cleared
  EXPECT_EQ(value->GetPathElement(path), E_FAIL);
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(script.calls, 0);  // nothing to resolve

  // Each call gives a fresh object.
  OvnSelectionObject* other = nullptr;
  ASSERT_EQ(OvnSelectionObject::GetDefaultValue(other), S_OK);
  EXPECT_NE(other, value.get());
  delete other;
}

TEST_F(SelectionObjectTest, MadeFromAPathItRecordsTheIdsAndTheKeyAndGivesACopyOfThePath) {
  QORPathElement_var path = PathOfIds({"0A1B", "2C3D", "4E5F"});
  QORListPtrOvnSelectionObject list;
  ASSERT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path.get(), *key_.get(), list), S_OK);
  ASSERT_EQ(list.Size(), 1);
  const OvnSelectionObject& selection = *list[1];
  EXPECT_EQ(Ids(selection), (std::vector<std::string>{"0A1B", "2C3D", "4E5F"}));
  EXPECT_EQ(selection.GetTreeKey(), key_->GetKeyId());

  // The caller's path changes afterwards: the selection still designates the old one.
  QORBaseUnknown* extra = new IdObject("6A7B");
  // Adds a fourth element to the caller's path. The creation reference is given up right after,
  // leaving the path to hold the object.
  path->AddChildElement(extra);
  extra->Release();

  QORPathElement_var got;
  ASSERT_EQ(selection.GetPathElement(*got.put()), S_OK);
  ASSERT_TRUE(got);
  // A different path object with the same elements: the container is copied, the objects in it are
  // shared. The size stays 3 although the original now has 4.
  EXPECT_NE(got.get(), path.get());
  ASSERT_EQ(got->GetSize(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(got->GetElement(i).get(), path->GetElement(i).get());

  // And what one caller does to its copy does not reach the next one.
  got->RemoveLeafElement();
  // A second query has to start from the stored path again; had the first one handed out that path
  // itself, only two elements would be left.
  QORPathElement_var again;
  ASSERT_EQ(selection.GetPathElement(*again.put()), S_OK);
  EXPECT_EQ(again->GetSize(), 3);
}

TEST_F(SelectionObjectTest, CreationAppendsAfterWhatTheListHolds) {
  QORListPtrOvnSelectionObject list;
  OvnSelectionObject* first = nullptr;
  ASSERT_EQ(OvnSelectionObject::GetDefaultValue(first), S_OK);
  // Ownership moves into the list. `first` remains usable only for comparing addresses while the
  // list lives.
  ASSERT_EQ(list.Append(std::unique_ptr<OvnSelectionObject>(first)), S_OK);
  QORPathElement_var path = PathOfIds({"AA"});
  ASSERT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path.get(), *key_.get(), list), S_OK);
  ASSERT_EQ(list.Size(), 2);
  EXPECT_EQ(list[1], first);
  EXPECT_EQ(Ids(*list[2]), std::vector<std::string>{"AA"});
}

TEST_F(SelectionObjectTest, CreationRefusesPathsItCannotWrite) {
  struct Row {
    const char* name;
    QORPathElement_var path;
    HRESULT expected;
  };
  // Builds a path with a valid first id and the given object as its leaf, and gives up the leaf's
  // creation reference. The fault then sits in second place, after an id that could already have
  // been processed.
  auto withTop = [](QORBaseUnknown* leaf) {
    QORPathElement_var path = PathOfIds({"AA"});
    path->AddChildElement(leaf);
    leaf->Release();
    return path;
  };
  Row rows[] = {
      {"null path", nullptr, E_INVALIDARG},
      {"empty path", ovntest::NewPath(), E_INVALIDARG},
      {"object without an id", withTop(new ovntest::PlainObject()), E_FAIL},
      {"id query fails", withTop(new IdObject("BB", E_NOTIMPL)), E_NOTIMPL},
      {"empty id", withTop(new IdObject("")), E_FAIL},
      {"id holding the separator", withTop(new IdObject("B/B")), E_FAIL},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    QORListPtrOvnSelectionObject list;
    // An object already in the list, to show that a refused creation neither removes it nor
    // appends anything after it.
    OvnSelectionObject* kept = nullptr;
    ASSERT_EQ(OvnSelectionObject::GetDefaultValue(kept), S_OK);
    ASSERT_EQ(list.Append(std::unique_ptr<OvnSelectionObject>(kept)), S_OK);
    // A failing id query passes its own code on, hence E_NOTIMPL, while an unusable id gives
    // E_FAIL. An id containing the separator must be refused: AA followed by B/B would be written
    // as AA/B/B and read back as three ids.
    EXPECT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(row.path.get(), *key_.get(), list),
              row.expected);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list[1], kept);
  }
}

TEST_F(SelectionObjectTest, SerializerWritesTheIdPathAndTheTreeKeyAsStrings) {
  QORPathElement_var path = PathOfIds({"0A1B", "2C3D"});
  QORListPtrOvnSelectionObject list;
  ASSERT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path.get(), *key_.get(), list), S_OK);
  const Ovn::SerializeFunction serialize = Serializer();
  ASSERT_NE(serialize, nullptr);
  Ovn::Parameters nested;
  ASSERT_EQ(serialize(list[1], nested), S_OK);
  QORUnicodeString idPath, treeKey;
  ASSERT_EQ(nested.ReadString("idPath", idPath), S_OK);
  ASSERT_EQ(nested.ReadString("treeKey", treeKey), S_OK);
  // The ids are joined with a slash from the top of the path down to the leaf.
  EXPECT_EQ(idPath.str(), "0A1B/2C3D");
  EXPECT_EQ(treeKey, key_->GetKeyId());

  // The default value writes both, empty.
  OvnSelectionObject* raw = nullptr;
  ASSERT_EQ(OvnSelectionObject::GetDefaultValue(raw), S_OK);
  std::unique_ptr<OvnSelectionObject> value(raw);
  Ovn::Parameters empty;
  // The strings below still hold the values from the first part, so finding them empty shows that
  // both properties were really written and read.
  ASSERT_EQ(serialize(value.get(), empty), S_OK);
  ASSERT_EQ(empty.ReadString("idPath", idPath), S_OK);
  ASSERT_EQ(empty.ReadString("treeKey", treeKey), S_OK);
  EXPECT_EQ(idPath.str(), "");
  EXPECT_EQ(treeKey.str(), "");
}

TEST_F(SelectionObjectTest, UnserializerReadsWellFormedSetsOnly) {
  struct Row {
    const char* name;
    const char* wire;  // the nested set's wire form
    bool accepted;
    std::vector<std::string> ids;
  };
  const Row rows[] = {
      {"two ids", R"({"idPath":"0A1B/2C3D","treeKey":"K"})", true, {"0A1B", "2C3D"}},
      {"one id", R"({"idPath":"0A1B","treeKey":"K"})", true, {"0A1B"}},
      {"empty path", R"({"idPath":"","treeKey":"K"})", true, {}},
      {"empty id inside", R"({"idPath":"a//b","treeKey":"K"})", false, {}},
      {"leading separator", R"({"idPath":"/a","treeKey":"K"})", false, {}},
      {"trailing separator", R"({"idPath":"a/","treeKey":"K"})", false, {}},
      {"no tree key", R"({"idPath":"a"})", false, {}},
      {"no id path", R"({"treeKey":"K"})", false, {}},
      {"id path of another kind", R"({"idPath":["a"],"treeKey":"K"})", false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ovn::Parameters nested;
    // The JSON is valid in the refused rows too. The refusal has to come from the unserialiser,
    // not from the parser.
    ASSERT_EQ(nested.FromJSON(row.wire), S_OK);
    std::unique_ptr<OvnSelectionObject> selection = Unserialize(nested);
    // Both properties must be present as strings, and an empty id is not allowed at the start, in
    // the middle or at the end. A wholly empty path is allowed and gives no ids.
    ASSERT_EQ(selection != nullptr, row.accepted);
    if (!selection) continue;
    EXPECT_EQ(Ids(*selection), row.ids);
    EXPECT_EQ(selection->GetTreeKey().str(), "K");
  }
}

TEST_F(SelectionObjectTest, PathQueryWithoutResolverFails) {
  Ovn::Parameters nested;
  // An object made from the wire has ids but no stored path, unlike one created from a path
  // element, so it depends on a resolver to give one.
  ASSERT_EQ(nested.FromJSON(R"({"idPath":"0A1B","treeKey":"K"})"), S_OK);
  std::unique_ptr<OvnSelectionObject> selection = Unserialize(nested);
  ASSERT_TRUE(selection);
  QORPathElement_var path;
  EXPECT_EQ(selection->GetPathElement(*path.put()), E_FAIL);
  EXPECT_FALSE(path);
}

TEST_F(SelectionObjectTest, PathQueryGoesThroughTheResolver) {
  Ovn::Parameters nested;
  ASSERT_EQ(nested.FromJSON(R"({"idPath":"0A1B/2C3D","treeKey":"K7"})"), S_OK);
  std::unique_ptr<OvnSelectionObject> selection = Unserialize(nested);
  ASSERT_TRUE(selection);
  // Returns the resolver that was installed before. Null here also confirms that no earlier test
  // left one behind.
  EXPECT_EQ(OvnSelectionObject::SetPathResolver(ScriptedResolver), nullptr);

  struct Row {
    const char* name;
    HRESULT result;
    bool gives;
    HRESULT expected;
    bool expectPath;
  };
  const Row rows[] = {
      {"resolved", S_OK, true, S_OK, true},
      {"resolved with another success code", S_FALSE, true, S_FALSE, true},
      {"not found", E_INVALIDARG, false, E_INVALIDARG, false},
      {"success without a path", S_OK, false, E_FAIL, false},
      {"failure that still hands a path out", E_NOTIMPL, true, E_NOTIMPL, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Reset for each row, so that exactly one call is expected per query; the answer of one query
    // is not kept for the next.
    script.calls = 0;
    script.result = row.result;
    script.give = row.gives ? PathOfIds({"0A1B", "2C3D"}) : nullptr;
    QORPathElement_var path;
    // The resolver's code passes through, S_FALSE included, with one exception: a success without
    // a path becomes E_FAIL. When a failure still comes with a path, that path is released and the
    // caller gets null.
    EXPECT_EQ(selection->GetPathElement(*path.put()), row.expected);
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(script.idPath, (std::vector<std::string>{"0A1B", "2C3D"}));
    EXPECT_EQ(script.treeKey, "K7");
    EXPECT_EQ(static_cast<bool>(path), row.expectPath);
    if (path) {
      EXPECT_EQ(path.get(), script.give.get());
    }
    // Drops the caller's reference first, or the count below would be one too high.
    path.reset();
    if (script.give) {
      // Only the script's reference is left: nothing leaked, nothing released twice.
      script.give->AddRef();
      // The script's own reference plus the one just added make two, so Release must report one.
      EXPECT_EQ(script.give->Release(), 1u);
    }
  }

  // Replacing the resolver returns the one it replaces; null takes it away.
  EXPECT_EQ(OvnSelectionObject::SetPathResolver(nullptr), &ScriptedResolver);
  QORPathElement_var path;
  EXPECT_EQ(selection->GetPathElement(*path.put()), E_FAIL);
}

TEST(QORListPtrOvnSelectionObject, OwnsItsObjectsWithOneBasedAccess) {
  // The counter is global and may hold the total of an earlier run.
  deletedSelections = 0;
  {
    QORListPtrOvnSelectionObject list;
    EXPECT_EQ(list.Append(nullptr), E_INVALIDARG);
    // Raw copies of the pointers, kept for comparing addresses; the list is the owner.
    std::vector<OvnSelectionObject*> made;
    for (int i = 0; i < 3; ++i) {
      made.push_back(new CountedSelection());
      ASSERT_EQ(list.Append(std::unique_ptr<OvnSelectionObject>(made.back())), S_OK);
    }
    EXPECT_EQ(list.Size(), 3);
    // Positions run from 1 to Size(). Both 0 and 4, just outside the three objects, give null
    // instead of failing.
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[4], nullptr);
    EXPECT_EQ(list[1], made[0]);
    EXPECT_EQ(list[3], made[2]);

    EXPECT_EQ(list.Detach(0), nullptr);
    EXPECT_EQ(list.Detach(4), nullptr);
    // Takes the object out and passes ownership to the caller, without destroying it. The count
    // becomes one only at the reset below.
    std::unique_ptr<OvnSelectionObject> middle = list.Detach(2);
    EXPECT_EQ(middle.get(), made[1]);
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list[2], made[2]);  // later ones move down
    middle.reset();
    EXPECT_EQ(deletedSelections, 1);

    // The two remaining objects change owner without being destroyed. Had the source kept them as
    // well, they would be deleted twice.
    QORListPtrOvnSelectionObject moved(std::move(list));
    EXPECT_EQ(moved.Size(), 2);
    moved.RemoveAll();
    EXPECT_EQ(moved.Size(), 0);
    // One detached object and two removed ones make three.
    EXPECT_EQ(deletedSelections, 3);

    // The list stays usable after RemoveAll. This object is left in it, for the destructor to
    // delete at the end of the block.
    made.push_back(new CountedSelection());
    ASSERT_EQ(moved.Append(std::unique_ptr<OvnSelectionObject>(made.back())), S_OK);
  }
  EXPECT_EQ(deletedSelections, 4);  // what the list still held went with it
}

TEST_F(SelectionObjectTest, ConversionHookShapesWhatTheStaticConversionGives) {
  struct Row {
    const char* name;
    HRESULT result;
    // Zero leaves the normal outcome of one object; a higher number is the total to append,
    // including the real one.
    int count;
    HRESULT expected;
    int appended;
  };
  const Row rows[] = {
      {"off", S_OK, 0, S_OK, 1},
      {"three objects, the path's own first", S_OK, 3, S_OK, 3},
      {"another success code after the work", S_FALSE, 0, S_FALSE, 1},
      {"both", S_FALSE, 2, S_FALSE, 2},
      {"a failure appends nothing", E_FAIL, 3, E_FAIL, 0},
  };
  QORPathElement_var path = PathOfIds({"AA", "BB"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The hooks outlast a row, so a result or a call count from the previous one would distort the
    // next.
    OvnTestHooks::Reset();
    OvnTestHooks::SetSelectionConversionResult(row.result);
    OvnTestHooks::SetSelectionConversionCount(row.count);
    QORListPtrOvnSelectionObject list;
    EXPECT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path.get(), *key_.get(), list),
              row.expected);
    // The call is counted in the failing row as well, where nothing is appended.
    EXPECT_EQ(OvnTestHooks::GetSelectionConversionCalls(), 1);
    ASSERT_EQ(list.Size(), row.appended);
    if (row.appended > 0) {
      EXPECT_EQ(Ids(*list[1]), (std::vector<std::string>{"AA", "BB"}));
    }
    // The objects added to reach the requested number have an empty id path; only the first
    // carries the ids of the path. With one object or none the loop does not run.
    for (int i = 2; i <= list.Size(); ++i) EXPECT_TRUE(list[i]->GetIdPath().empty());
  }
  OvnTestHooks::Reset();
  EXPECT_EQ(OvnTestHooks::GetSelectionConversionCalls(), 0);
}

TEST_F(SelectionObjectTest, TheViewTreeKeyIsTheLiveKeyOfTheRecordedId) {
  // A key of its own instead of the fixture's `key_`, because this test has to let the last
  // reference go while the selection still exists.
  OvnSharableVar<OvnViewTreeKey> key = NewKey();
  const QORUnicodeString id = key->GetKeyId();
  Ovn::Parameters nested;
  // The id is placed between two raw strings: the first ends with the opening quote of the value,
  // the second begins with the closing one.
  ASSERT_EQ(nested.FromJSON(R"({"idPath":"0A1B","treeKey":")" + id.str() + R"("})"), S_OK);
  std::unique_ptr<OvnSelectionObject> selection = Unserialize(nested);
  ASSERT_TRUE(selection);

  OvnViewTreeKey* found = nullptr;
  ASSERT_EQ(selection->GetViewTreeKey(found), S_OK);
  EXPECT_EQ(found, key.get());
  // The local variable holds one reference and the query adds one. The selection holds none
  // itself, which is why the key can disappear under it.
  EXPECT_EQ(key->GetRefCount(), 2u);  // one for the caller
  found->Release();

  // Once the key is gone, the selection has none.
  key.reset();
  // An arbitrary non-null address, not dereferenced, so that the failed query can be seen to clear
  // it.
  found = reinterpret_cast<OvnViewTreeKey*>(&nested);
  EXPECT_EQ(selection->GetViewTreeKey(found), E_FAIL);
  EXPECT_EQ(found, nullptr);

  OvnSelectionObject* fresh = nullptr;
  ASSERT_EQ(OvnSelectionObject::GetDefaultValue(fresh), S_OK);
  std::unique_ptr<OvnSelectionObject> owned(fresh);
  // A default selection has an empty tree key, and an empty id designates no key, as the direct
  // lookup below confirms.
  EXPECT_EQ(owned->GetViewTreeKey(found), E_FAIL);
  EXPECT_EQ(OvnViewTreeKey::Find(""), nullptr);
}
