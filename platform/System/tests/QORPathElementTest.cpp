// Selection paths: elements held with a reference, the cursor's walk in both
// directions, copies and the leaf's removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QORDictionary.h"
#include "QORIObjectIdentity.h"
#include "QORListPtrQORPathElement.h"
#include "QORPathElement.h"

namespace {

int destroyed = 0;

class Named : public QORBaseUnknown {
 public:
  explicit Named(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  ULONG Refs() {
    AddRef();
    return Release();
  }

 protected:
  ~Named() override { ++destroyed; }

 private:
  std::string name_;
};

std::string NameOf(const QORBaseUnknown_var& element) {
  if (!element) return "null";
  return static_cast<Named*>(element.get())->Name();
}

// A path a/b/c over objects the fixture owns.
class PathElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    destroyed = 0;
    for (const char* name : {"a", "b", "c"}) {
      objects_.push_back(new Named(name));
      ASSERT_EQ(path_->AddChildElement(objects_.back()), S_OK);
    }
  }
  void TearDown() override {
    path_.reset();
    for (Named* o : objects_) o->Release();
    EXPECT_EQ(destroyed, static_cast<int>(objects_.size()));
  }

  std::vector<Named*> objects_;
  QORPathElement_var path_ = [] {
    QORPathElement_var p;
    p.attach(new QORPathElement());
    return p;
  }();
};

// An object that answers one more interface: the searches look for it.
const IID IID_PathTestMarked = {0x7d0e5a11, 0x2c4f, 0x4e7a, {0x93, 0x61, 0x0a, 0x5b, 0x7c, 0x11, 0x4d, 0x01}};
constexpr const char* kMarkedName = "PathTestMarked";

class Marked : public Named {
 public:
  using Named::Named;

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_PathTestMarked) return static_cast<QORBaseUnknown*>(this);
    return Named::QueryOwnInterface(iid);
  }
};

std::string Names(const QORPathElement_var& path) {
  if (!path) return "null";
  std::string names;
  for (int i = 1; i <= path->GetSize(); ++i) names += NameOf(path->GetElement(i));
  return names;
}

}  // namespace

TEST_F(PathElementTest, HoldsEachElementWithAReference) {
  EXPECT_EQ(path_->GetSize(), 3);
  for (Named* o : objects_) EXPECT_EQ(o->Refs(), 2u);  // the fixture's and the path's
  EXPECT_EQ(NameOf(path_->GetElement(1)), "a");
  EXPECT_EQ(NameOf(path_->GetElement(3)), "c");
  EXPECT_EQ(NameOf(path_->GetElement(0)), "null");
  EXPECT_EQ(NameOf(path_->GetElement(4)), "null");
  path_.reset();
  for (Named* o : objects_) EXPECT_EQ(o->Refs(), 1u);
}

TEST_F(PathElementTest, AddChildElementRefusesNull) {
  EXPECT_EQ(path_->AddChildElement(nullptr), E_INVALIDARG);
  EXPECT_EQ(path_->GetSize(), 3);
}

TEST_F(PathElementTest, CursorWalks) {
  enum Op { Top, Leaf, Child, Father, Current };
  struct Row {
    const char* name;
    std::vector<Op> ops;
    std::vector<std::string> expected;  // what each Child, Father or Current gave
  };
  const Row rows[] = {
      {"up from the leaf", {Leaf, Father, Father, Father, Father}, {"c", "b", "a", "null"}},
      {"down from the top", {Top, Child, Child, Child, Child}, {"a", "b", "c", "null"}},
      {"child after an upward walk is the element below", {Leaf, Father, Father, Child}, {"c", "b", "c"}},
      {"child from above the top is the top",
       {Leaf, Father, Father, Father, Father, Child},
       {"c", "b", "a", "null", "a"}},
      {"father from below the leaf is the leaf",
       {Top, Child, Child, Child, Child, Father},
       {"a", "b", "c", "null", "c"}},
      {"first step after an init stays in place, either way", {Leaf, Child, Top, Father}, {"c", "a"}},
      {"a new path's cursor is above the top", {Father, Child, Child}, {"null", "a", "b"}},
      {"current does not move", {Leaf, Current, Father, Father, Current, Father}, {"c", "c", "b", "b", "a"}},
      {"current off the path", {Top, Father, Father, Current}, {"a", "null", "null"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QORPathElement_var path = path_->Clone();  // a fresh cursor per row: the fixture's is never moved
    ASSERT_TRUE(path);
    std::vector<std::string> got;
    for (const Op op : row.ops) {
      switch (op) {
        case Top:
          path->InitToTopElement();
          break;
        case Leaf:
          path->InitToLeafElement();
          break;
        case Child:
          got.push_back(NameOf(path->NextChildElement()));
          break;
        case Father:
          got.push_back(NameOf(path->NextFatherElement()));
          break;
        case Current:
          got.push_back(NameOf(path->GetCurrentElement()));
          break;
      }
    }
    EXPECT_EQ(got, row.expected);
  }
}

TEST(PathElement, EmptyPathGivesNothing) {
  QORPathElement_var path;
  path.attach(new QORPathElement());
  EXPECT_EQ(path->GetSize(), 0);
  path->InitToLeafElement();
  EXPECT_FALSE(path->NextFatherElement());
  EXPECT_FALSE(path->GetCurrentElement());
  path->InitToTopElement();
  EXPECT_FALSE(path->NextChildElement());
  EXPECT_EQ(path->RemoveLeafElement(), E_FAIL);
}

TEST_F(PathElementTest, CloneCopiesElementsAndCursorAndIsIndependent) {
  path_->InitToLeafElement();
  path_->NextFatherElement();  // c
  QORPathElement_var copy = path_->Clone();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), path_.get());
  EXPECT_EQ(copy->GetSize(), 3);
  for (Named* o : objects_) EXPECT_EQ(o->Refs(), 3u);
  EXPECT_EQ(NameOf(copy->NextFatherElement()), "b");  // the cursor came along

  ASSERT_EQ(copy->RemoveLeafElement(), S_OK);
  EXPECT_EQ(copy->GetSize(), 2);
  EXPECT_EQ(path_->GetSize(), 3);
  EXPECT_EQ(objects_[2]->Refs(), 2u);
  EXPECT_EQ(NameOf(path_->NextFatherElement()), "b");  // the original's cursor did not move
}

TEST_F(PathElementTest, RemovingTheLeafReleasesItAndKeepsTheCursorOnThePath) {
  path_->InitToLeafElement();
  EXPECT_EQ(NameOf(path_->GetCurrentElement()), "c");
  ASSERT_EQ(path_->RemoveLeafElement(), S_OK);
  EXPECT_EQ(objects_[2]->Refs(), 1u);
  EXPECT_EQ(NameOf(path_->GetCurrentElement()), "null");  // just below the new leaf
  EXPECT_EQ(NameOf(path_->NextFatherElement()), "b");
}

TEST_F(PathElementTest, AnswersItsOwnInterfaceOnly) {
  QORPathElement_var again(static_cast<QORBaseUnknown*>(path_.get()));
  EXPECT_EQ(again.get(), path_.get());
  QORIObjectIdentity_var identity(path_.get());
  EXPECT_FALSE(identity);
}

TEST(PathElement, SearchesFindTheMarkedElementNearestTheLeaf) {
  ASSERT_GE(QORDictionary::RegisterInterface(IID_PathTestMarked, kMarkedName, "QORPathElementTests"), 0);
  struct Row {
    const char* name;
    const char* marks;  // one letter per element: 'm' marked, '-' not
    std::string found;
    std::string subPath;
  };
  const Row rows[] = {
      {"leaf marked", "mmm", "c", "abc"},
      {"middle marked", "-m-", "b", "ab"},
      {"top only", "m--", "a", "a"},
      {"nothing marked", "---", "null", "null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    destroyed = 0;
    QORPathElement_var path;
    path.attach(new QORPathElement());
    const char names[] = {'a', 'b', 'c'};
    for (int i = 0; i < 3; ++i) {
      const std::string name(1, names[i]);
      Named* o = row.marks[i] == 'm' ? new Marked(name) : new Named(name);
      ASSERT_EQ(path->AddChildElement(o), S_OK);
      o->Release();  // the path holds it now
    }
    path->InitToLeafElement();
    path->NextFatherElement();
    path->NextFatherElement();  // the cursor sits on b

    EXPECT_EQ(NameOf(path->FindElement(IID_PathTestMarked)), row.found);
    void* found = reinterpret_cast<void*>(1);
    const HRESULT hr = path->Search(IID_PathTestMarked, &found);
    if (row.found == "null") {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_EQ(hr, S_OK);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(static_cast<Named*>(static_cast<QORBaseUnknown*>(found))->Name(), row.found);
      static_cast<QORBaseUnknown*>(found)->Release();
    }
    const QORPathElement_var sub = path->GetSubPath(kMarkedName);
    EXPECT_EQ(Names(sub), row.subPath);
    if (sub) {
      EXPECT_EQ(NameOf(sub->NextChildElement()), "a");  // a new cursor, above the top
    }
    EXPECT_EQ(NameOf(path->NextFatherElement()), "a");  // the searches did not move the cursor
    path.reset();
    EXPECT_EQ(destroyed, sub ? 3 - sub->GetSize() : 3);
  }
}

TEST_F(PathElementTest, SearchRefusesANullOutAndSubPathAnUnknownName) {
  EXPECT_EQ(path_->Search(IID_QORBaseUnknown, nullptr), E_POINTER);
  EXPECT_FALSE(path_->GetSubPath("NoSuchInterfaceName"));
  EXPECT_FALSE(path_->GetSubPath(nullptr));
}

TEST_F(PathElementTest, ListOfPathsHoldsAReferenceOnEachWithOneBasedAccess) {
  QORPathElement_var other = path_->Clone();
  {
    QORListPtrQORPathElement list;
    EXPECT_EQ(list.Append(nullptr), E_INVALIDARG);
    ASSERT_EQ(list.Append(path_.get()), S_OK);
    ASSERT_EQ(list.Append(other.get()), S_OK);
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list[1], path_.get());
    EXPECT_EQ(list[2], other.get());
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[3], nullptr);
    other->AddRef();
    EXPECT_EQ(other->Release(), 2u);  // the handle's and the list's
    list.RemoveAll();
    EXPECT_EQ(list.Size(), 0);
    other->AddRef();
    EXPECT_EQ(other->Release(), 1u);
    ASSERT_EQ(list.Append(other.get()), S_OK);
  }
  other->AddRef();
  EXPECT_EQ(other->Release(), 1u);  // the list let go when it went
}
