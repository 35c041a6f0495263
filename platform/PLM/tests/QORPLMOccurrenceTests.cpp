// Occurrences of the loaded structure: the root occurrence and its tree, the
// paths they build, the children following the instances, and the way back
// from a selection's id path to the same objects.
#include <gtest/gtest.h>

#include <memory>

#include "OvnParameters.h"
#include "OvnSelectionObject.h"
#include "OvnViewTreeKey.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QORPLMAccessTestSupport.h"

using namespace qorplmtest;

namespace {

bool SameObject(QORBaseUnknown* a, QORBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }

std::string IdOf(QORBaseUnknown* object) {
  const QORIObjectIdentity_var identity(object);
  QORUnicodeString id;
  if (!identity || FAILED(identity->GetObjectId(id))) return "<none>";
  return id.str();
}

// The object ids of a path's elements, top first.
std::vector<std::string> Ids(QORPathElement* path) {
  std::vector<std::string> ids;
  for (int i = 1; path && i <= path->GetSize(); ++i) ids.push_back(IdOf(path->GetElement(i).get()));
  return ids;
}

std::vector<std::string> Ids(std::initializer_list<const QORPLMComponentRow*> rows) {
  std::vector<std::string> ids;
  for (const auto* row : rows) ids.push_back(row->physicalId.ToString());
  return ids;
}

class QORPLMOccurrenceTest : public QORPLMAccessTest {
 protected:
  void SetUp() override {
    QORPLMAccessTest::SetUp();
    ASSERT_EQ(S_OK, ConnectTst());
    ASSERT_EQ(S_OK, Open(s().root, QORPLMLoadingRules::kEditLoadMode, root_));
    reference_ = QORIPLMNavReference_var(root_.get());
    ASSERT_TRUE(reference_);
  }
  void TearDown() override {
    reference_.reset();
    root_.reset();
    QORPLMAccessTest::TearDown();
  }
  QORIPLMNavOccurrence_var MakeRoot() {
    QORIPLMNavOccurrence_var occurrence;
    EXPECT_EQ(S_OK, QORRootOccurrenceMgr::CreateAndUnfold(reference_.get(), *occurrence.put()));
    return occurrence;
  }
  static std::vector<QORIPLMNavOccurrence_var> Children(QORIPLMNavOccurrence* occurrence) {
    std::vector<QORIPLMNavOccurrence_var> children;
    if (!occurrence) {
      ADD_FAILURE() << "no occurrence";
      return children;
    }
    EXPECT_EQ(S_OK, occurrence->ListChildOccurrences(children));
    return children;
  }
  static QORPathElement_var PathOf(QORIBuildPath* object, QORPathElement* father = nullptr) {
    QORPathElement_var path;
    EXPECT_EQ(S_OK, object->BuildPathElement(father, *path.put()));
    return path;
  }

  QORBaseUnknown_var root_;
  QORIPLMNavReference_var reference_;
};

}  // namespace

TEST_F(QORPLMOccurrenceTest, TheRootOccurrenceUnfoldsTheStructure) {
  std::vector<QORIPLMNavOccurrence_var> roots;
  ASSERT_EQ(S_OK, QORRootOccurrenceMgr::GetRootOccList(reference_.get(), 1, roots));
  EXPECT_TRUE(roots.empty());
  const QORIPLMNavOccurrence_var root = MakeRoot();
  ASSERT_TRUE(root);
  ASSERT_EQ(S_OK, QORRootOccurrenceMgr::GetRootOccList(reference_.get(), 1, roots));
  ASSERT_EQ(1u, roots.size());
  EXPECT_EQ(root.get(), roots[0].get());

  EXPECT_TRUE(root->IsRootOccurrence());
  QORIPLMNavInstance_var instance;
  EXPECT_EQ(S_FALSE, root->GetInstance(*instance.put()));
  EXPECT_FALSE(instance);
  QORIPLMNavOccurrence_var father;
  EXPECT_EQ(S_FALSE, root->GetFatherOccurrence(*father.put()));
  QORIPLMNavReference_var shown;
  ASSERT_EQ(S_OK, root->GetReference(*shown.put()));
  EXPECT_TRUE(SameObject(shown.get(), root_.get()));
  EXPECT_EQ(s().root.physicalId.ToString(), IdOf(root.get()));
  EXPECT_STREQ("PCCMemZorpOccurrence", root->GetLateType());

  const auto top = Children(root.get());
  ASSERT_EQ(2u, top.size());
  EXPECT_EQ(Ids({&s().instA, &s().instB}),
            (std::vector<std::string>{IdOf(top[0].get()), IdOf(top[1].get())}));
  const auto underA = Children(top[0].get());
  ASSERT_EQ(2u, underA.size());
  const auto underB = Children(top[1].get());
  ASSERT_EQ(1u, underB.size());
  // Part1 shows twice: one reference, two occurrences.
  QORIPLMNavReference_var viaA1, viaB1;
  ASSERT_EQ(S_OK, underA[0]->GetReference(*viaA1.put()));
  ASSERT_EQ(S_OK, underB[0]->GetReference(*viaB1.put()));
  EXPECT_TRUE(SameObject(viaA1.get(), viaB1.get()));
  EXPECT_NE(underA[0].get(), underB[0].get());
  ASSERT_EQ(S_OK, underA[0]->GetInstance(*instance.put()));
  EXPECT_EQ(s().instA1.physicalId, instance->GetPhysicalId());
  ASSERT_EQ(S_OK, underA[0]->GetFatherOccurrence(*father.put()));
  EXPECT_EQ(top[0].get(), father.get());
  QORIPLMNavOccurrence_var rootAbove;
  ASSERT_EQ(S_OK, underA[0]->GetRootOccurrence(*rootAbove.put()));
  EXPECT_EQ(root.get(), rootAbove.get());

  std::vector<QORIPLMNavRepOccurrence_var> reps;
  ASSERT_EQ(S_OK, underA[0]->ListRepOccurrences(reps));
  ASSERT_EQ(1u, reps.size());
  EXPECT_EQ(s().repInst1.physicalId.ToString(), IdOf(reps[0].get()));
  QORIPLMNavRepReference_var shape;
  ASSERT_EQ(S_OK, reps[0]->GetRepReference(*shape.put()));
  EXPECT_EQ("Shape1", shape->GetDisplayName().str());
  QORIPLMNavRepInstance_var repInstance;
  ASSERT_EQ(S_OK, reps[0]->GetRepInstance(*repInstance.put()));
  EXPECT_EQ(s().repInst1.physicalId, repInstance->GetPhysicalId());
  ASSERT_EQ(S_OK, reps[0]->GetFatherOccurrence(*father.put()));
  EXPECT_EQ(underA[0].get(), father.get());
  std::vector<QORIPLMNavRepOccurrence_var> none;
  ASSERT_EQ(S_OK, root->ListRepOccurrences(none));
  EXPECT_TRUE(none.empty());

  // Listing again gives the same objects.
  const auto again = Children(root.get());
  EXPECT_EQ(top[0].get(), again[0].get());
  EXPECT_EQ(top[1].get(), again[1].get());
}

TEST_F(QORPLMOccurrenceTest, OccurrencesBuildTheirPathFromTheRoot) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  ASSERT_TRUE(root);
  const auto top = Children(root.get());
  ASSERT_FALSE(top.empty());
  const auto underA = Children(top[0].get());
  ASSERT_FALSE(underA.empty());
  std::vector<QORIPLMNavRepOccurrence_var> reps;
  ASSERT_EQ(S_OK, underA[0]->ListRepOccurrences(reps));
  ASSERT_FALSE(reps.empty());

  const QORPathElement_var rootPath = PathOf(root.get());
  EXPECT_EQ(Ids({&s().root}), Ids(rootPath.get()));
  const QORPathElement_var repPath = PathOf(reps[0].get());
  ASSERT_TRUE(rootPath);
  ASSERT_TRUE(repPath);
  EXPECT_EQ(Ids({&s().root, &s().instA, &s().instA1, &s().repInst1}), Ids(repPath.get()));
  EXPECT_EQ(root.get(), repPath->GetElement(1).get());
  EXPECT_EQ(static_cast<QORBaseUnknown*>(reps[0].get()), repPath->GetElement(4).get());
  // The path's cursor walks from the leaf to the top.
  repPath->InitToLeafElement();
  EXPECT_EQ(static_cast<QORBaseUnknown*>(reps[0].get()), repPath->NextFatherElement().get());
  EXPECT_EQ(static_cast<QORBaseUnknown*>(underA[0].get()), repPath->NextFatherElement().get());

  // With a father path, the path is that path and the object.
  const QORPathElement_var a1Path = PathOf(underA[0].get(), rootPath.get());
  EXPECT_EQ(Ids({&s().root, &s().instA1}), Ids(a1Path.get()));
  EXPECT_EQ(1, rootPath->GetSize());  // the father path is not changed
  // Every element answers QORIObjectIdentity, so the path makes a selection.
  std::unique_ptr<OvnViewTreeKey, void (*)(OvnViewTreeKey*)> key(new OvnViewTreeKey(),
                                                                 [](OvnViewTreeKey* k) { k->Release(); });
  QORListPtrOvnSelectionObject selections;
  ASSERT_EQ(S_OK,
            OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(repPath.get(), *key, selections));
  ASSERT_EQ(1, selections.Size());
  std::vector<std::string> selected;
  for (const QORUnicodeString& id : selections[1]->GetIdPath()) selected.push_back(id.str());
  EXPECT_EQ(Ids(repPath.get()), selected);
}

TEST_F(QORPLMOccurrenceTest, ChildOccurrencesFollowTheInstances) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  ASSERT_TRUE(root);
  const auto top = Children(root.get());
  ASSERT_FALSE(top.empty());
  const auto before = Children(top[0].get());
  ASSERT_EQ(2u, before.size());

  const QORIPLMNavReference_var subA(Loaded(s().subA).get());
  ASSERT_TRUE(subA);
  QORIPLMNavInstance_var added;
  ASSERT_EQ(S_OK, subA->CreateInstance(QORIPLMNavReference_var(Loaded(s().part2).get()).get(), "InstA3",
                                       *added.put()));
  const auto grown = Children(top[0].get());
  ASSERT_EQ(3u, grown.size());
  EXPECT_EQ(before[0].get(), grown[0].get());
  EXPECT_EQ(before[1].get(), grown[1].get());
  EXPECT_EQ(added->GetPhysicalId().ToString(), IdOf(grown[2].get()));

  ASSERT_EQ(S_OK, subA->RemoveInstance(QORIPLMNavInstance_var(Loaded(s().instA2).get()).get()));
  const auto shrunk = Children(top[0].get());
  ASSERT_EQ(2u, shrunk.size());
  EXPECT_EQ(before[0].get(), shrunk[0].get());
  // The occurrence of the removed instance is cut from the tree.
  QORIPLMNavOccurrence_var father;
  EXPECT_EQ(E_FAIL, before[1]->GetFatherOccurrence(*father.put()));
  EXPECT_EQ(E_FAIL, before[1]->GetRootOccurrence(*father.put()));
  QORPathElement_var path;
  EXPECT_EQ(E_FAIL, before[1]->BuildPathElement(nullptr, *path.put()));
  EXPECT_FALSE(path);
}

// Changes followed one at a time, some at once and some several together,
// leave the tree that a new root occurrence builds by walking every child:
// the same ids in the same order at every level.
TEST_F(QORPLMOccurrenceTest, ChildrenFollowedChangeByChangeAreThoseOfAWalkOfEveryChild) {
  // Every occurrence's id, depth first, each preceded by its depth.
  const auto tree = [](QORIPLMNavOccurrence* root) {
    std::vector<std::string> ids;
    std::vector<std::pair<QORIPLMNavOccurrence_var, int>> pending{{QORIPLMNavOccurrence_var(root), 0}};
    while (!pending.empty()) {
      auto [occurrence, depth] = std::move(pending.back());
      pending.pop_back();
      ids.push_back(std::to_string(depth) + ":" + IdOf(occurrence.get()));
      const auto children = Children(occurrence.get());
      for (auto child = children.rbegin(); child != children.rend(); ++child)
        pending.emplace_back(*child, depth + 1);
    }
    return ids;
  };
  const QORIPLMNavOccurrence_var held = MakeRoot();
  ASSERT_TRUE(held);
  const std::vector<std::string> first = tree(held.get());
  const QORIPLMNavReference_var subA(Loaded(s().subA).get());
  const QORIPLMNavReference_var part2(Loaded(s().part2).get());
  ASSERT_TRUE(subA && part2);
  std::vector<QORIPLMNavInstance_var> made;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    QORIPLMNavInstance_var one;
    ASSERT_EQ(S_OK, subA->CreateInstance(part2.get(), "Made", *one.put()));
    made.push_back(one);
    // Every other one made goes again, one of them after a later one came.
    if (i % 2 == 1) { ASSERT_EQ(S_OK, subA->RemoveInstance(made[i - (i == 5 ? 0 : 1)].get())); }
    if (i == 3) {
      ASSERT_EQ(S_OK, subA->RemoveInstance(QORIPLMNavInstance_var(Loaded(s().instA2).get()).get()));
    }
    if (i % 3 == 0) { EXPECT_NE(tree(held.get()), first); }
  }
  const QORIPLMNavOccurrence_var fresh = MakeRoot();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(tree(held.get()), tree(fresh.get()));
}

TEST_F(QORPLMOccurrenceTest, RootOccurrencesLiveWhileHeld) {
  QORIPLMNavOccurrence_var first = MakeRoot();
  QORIPLMNavOccurrence_var second = MakeRoot();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  const auto children = Children(first.get());
  ASSERT_FALSE(children.empty());
  const auto child = children[0];
  std::vector<QORIPLMNavOccurrence_var> roots;
  ASSERT_EQ(S_OK, QORRootOccurrenceMgr::GetRootOccList(reference_.get(), 1, roots));
  ASSERT_EQ(2u, roots.size());
  EXPECT_EQ(first.get(), roots[0].get());
  EXPECT_EQ(second.get(), roots[1].get());
  roots.clear();
  first.reset();
  ASSERT_EQ(S_OK, QORRootOccurrenceMgr::GetRootOccList(reference_.get(), 1, roots));
  ASSERT_EQ(1u, roots.size());
  EXPECT_EQ(second.get(), roots[0].get());
  // A child held alone is cut from its released root.
  QORIPLMNavOccurrence_var father;
  EXPECT_EQ(E_FAIL, child->GetFatherOccurrence(*father.put()));

  QORIPLMNavOccurrence_var made;
  EXPECT_EQ(E_FAIL, QORRootOccurrenceMgr::CreateAndUnfold(nullptr, *made.put()));
  int reserved = 0;
  EXPECT_EQ(E_INVALIDARG, QORRootOccurrenceMgr::CreateAndUnfold(reference_.get(), *made.put(), &reserved));
  EXPECT_FALSE(made);
  EXPECT_EQ(E_FAIL, QORRootOccurrenceMgr::GetRootOccList(nullptr, 1, roots));
}

TEST_F(QORPLMOccurrenceTest, ASelectionFindsItsPathAgainThroughTheRegisteredResolver) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  ASSERT_TRUE(root);
  const auto top = Children(root.get());
  ASSERT_GE(top.size(), 2u);
  const auto underB = Children(top[1].get());
  ASSERT_FALSE(underB.empty());
  std::vector<QORIPLMNavRepOccurrence_var> reps;
  ASSERT_EQ(S_OK, underB[0]->ListRepOccurrences(reps));
  ASSERT_FALSE(reps.empty());
  const QORPathElement_var path = PathOf(reps[0].get());
  ASSERT_TRUE(path);

  std::unique_ptr<OvnViewTreeKey, void (*)(OvnViewTreeKey*)> key(new OvnViewTreeKey(),
                                                                 [](OvnViewTreeKey* k) { k->Release(); });
  QORListPtrOvnSelectionObject selections;
  ASSERT_EQ(S_OK, OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path.get(), *key, selections));
  ASSERT_EQ(1, selections.Size());
  // Through a parameter set, as a client's selection comes back.
  const Ovn::SerializeFunction serialize =
      Ovn::Parameters::GetSerializeFunction(OvnSelectionObject::_Type, typeid(OvnSelectionObject));
  ASSERT_NE(nullptr, serialize);
  Ovn::Parameters nested;
  ASSERT_EQ(S_OK, serialize(dynamic_cast<const void*>(selections[1]), nested));
  const Ovn::UnserializeFunction unserialize =
      Ovn::Parameters::GetUnserializeFunction(nested, OvnSelectionObject::_Type, typeid(OvnSelectionObject));
  ASSERT_NE(nullptr, unserialize);
  std::unique_ptr<OvnSelectionObject> back(static_cast<OvnSelectionObject*>(unserialize(nested)));
  ASSERT_TRUE(back);

  QORPathElement_var found;
  ASSERT_EQ(S_OK, back->GetPathElement(*found.put()));
  ASSERT_TRUE(found);
  ASSERT_EQ(path->GetSize(), found->GetSize());
  for (int i = 1; i <= path->GetSize(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(path->GetElement(i).get(), found->GetElement(i).get());
  }
}

TEST_F(QORPLMOccurrenceTest, ResolvingIdPaths) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  const auto id = [](const QORPLMComponentRow& row) { return QORUnicodeString(row.physicalId.ToString()); };
  std::string lower = s().root.physicalId.ToString();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const struct {
    const char* name;
    std::vector<QORUnicodeString> ids;
    HRESULT expected;
    std::vector<std::string> found;
  } rows[] = {
      {"root", {id(s().root)}, S_OK, Ids({&s().root})},
      {"root in lower case", {QORUnicodeString(lower)}, S_OK, Ids({&s().root})},
      {"occurrence",
       {id(s().root), id(s().instB), id(s().instB1)},
       S_OK,
       Ids({&s().root, &s().instB, &s().instB1})},
      {"representation",
       {id(s().root), id(s().instA), id(s().instA2), id(s().repInst2)},
       S_OK,
       Ids({&s().root, &s().instA, &s().instA2, &s().repInst2})},
      {"a component alone", {id(s().instA1)}, S_OK, Ids({&s().instA1})},
      {"empty", {}, E_INVALIDARG, {}},
      {"not an id", {QORUnicodeString("Root")}, E_FAIL, {}},
      {"not loaded", {id(s().other)}, E_FAIL, {}},
      {"not a child", {id(s().root), id(s().instA1)}, E_FAIL, {}},
      {"below a representation",
       {id(s().root), id(s().instA), id(s().instA2), id(s().repInst2), id(s().instA2)},
       E_FAIL,
       {}},
      {"a component then more", {id(s().instA), id(s().instA1)}, E_FAIL, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QORPathElement* raw = nullptr;
    EXPECT_EQ(row.expected, QORRootOccurrenceMgr::ResolveIdPath(row.ids, raw));
    QORPathElement_var path;
    path.attach(raw);
    EXPECT_EQ(row.found, Ids(path.get()));
    if (SUCCEEDED(row.expected) && row.ids.size() > 1) {
      EXPECT_EQ(root.get(), path->GetElement(1).get());  // the existing root occurrence
    }
  }
}

TEST_F(QORPLMOccurrenceTest, ResolvingWithoutARootOccurrenceMakesOne) {
  QORPathElement* raw = nullptr;
  ASSERT_EQ(S_OK, QORRootOccurrenceMgr::ResolveIdPath({QORUnicodeString(s().root.physicalId.ToString()),
                                                       QORUnicodeString(s().instA.physicalId.ToString())},
                                                      raw));
  QORPathElement_var path;
  path.attach(raw);
  std::vector<QORIPLMNavOccurrence_var> roots;
  ASSERT_EQ(S_OK, QORRootOccurrenceMgr::GetRootOccList(reference_.get(), 1, roots));
  ASSERT_EQ(1u, roots.size());
  EXPECT_EQ(static_cast<QORBaseUnknown*>(roots[0].get()), path->GetElement(1).get());
  // Without a session nothing resolves.
  roots.clear();
  path.reset();
  ASSERT_EQ(S_OK, QORSession::DeleteSession(kSessionName));
  EXPECT_EQ(E_FAIL,
            QORRootOccurrenceMgr::ResolveIdPath({QORUnicodeString(s().root.physicalId.ToString())}, raw));
  EXPECT_EQ(nullptr, raw);
}
