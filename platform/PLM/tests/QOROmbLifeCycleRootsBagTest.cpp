#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QOROmbLifeCycleRootsBag.h"

namespace {

// A root that reports its destruction, and may remove itself from a bag
// while it is destroyed.
class Root : public QORBaseUnknown {
 public:
  Root(std::vector<int>* log, int id) : log_(log), id_(id) {}
  QOROmbLifeCycleRootsBag* removeFrom = nullptr;

 protected:
  ~Root() override {
    log_->push_back(id_);
    if (removeFrom) removeFrom->Remove(this);
  }

 private:
  std::vector<int>* log_;
  int id_;
};

}  // namespace

TEST(QOROmbLifeCycleRootsBag, HoldsOneReferencePerRoot) {
  std::vector<int> destroyed;
  QOROmbLifeCycleRootsBag bag;
  auto* root = new Root(&destroyed, 1);
  EXPECT_EQ(bag.Insert(root), S_OK);
  EXPECT_EQ(bag.Insert(root), S_FALSE);  // once only
  EXPECT_EQ(bag.Insert(nullptr), E_INVALIDARG);
  EXPECT_EQ(bag.Size(), 1);
  EXPECT_TRUE(bag.Contains(root));
  EXPECT_FALSE(bag.Contains(nullptr));

  root->Release();  // the bag's reference keeps it
  EXPECT_TRUE(destroyed.empty());
  EXPECT_EQ(bag.Remove(root), S_OK);
  EXPECT_EQ(destroyed, std::vector<int>{1});
  EXPECT_TRUE(bag.IsEmpty());
}

TEST(QOROmbLifeCycleRootsBag, RemoveOfAStrangerFails) {
  std::vector<int> destroyed;
  QOROmbLifeCycleRootsBag bag;
  QORBaseUnknown_var stranger;
  stranger.attach(new Root(&destroyed, 1));
  EXPECT_EQ(bag.Remove(stranger.get()), E_FAIL);
  EXPECT_EQ(bag.Remove(nullptr), E_FAIL);
  EXPECT_TRUE(destroyed.empty());
}

TEST(QOROmbLifeCycleRootsBag, ListGivesTheRootsInOrderWithReferences) {
  std::vector<int> destroyed;
  QOROmbLifeCycleRootsBag bag;
  for (int id = 1; id <= 3; ++id) {
    QORBaseUnknown_var root;
    root.attach(new Root(&destroyed, id));
    ASSERT_EQ(bag.Insert(root.get()), S_OK);
  }
  std::vector<QORBaseUnknown_var> list = bag.List();
  ASSERT_EQ(list.size(), 3u);
  bag.EmptyAll();
  EXPECT_TRUE(destroyed.empty());  // the list's references keep them
  EXPECT_TRUE(bag.IsEmpty());
  list.clear();
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
}

TEST(QOROmbLifeCycleRootsBag, EmptyAllReleasesInInsertionOrderAndToleratesReentry) {
  std::vector<int> destroyed;
  auto bag = std::make_unique<QOROmbLifeCycleRootsBag>();
  for (int id = 1; id <= 3; ++id) {
    auto* root = new Root(&destroyed, id);
    root->removeFrom = bag.get();
    ASSERT_EQ(bag->Insert(root), S_OK);
    root->Release();
  }
  bag->EmptyAll();
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(bag->IsEmpty());

  // Destroying the bag releases what it still holds.
  QORBaseUnknown_var held;
  held.attach(new Root(&destroyed, 4));
  ASSERT_EQ(bag->Insert(held.get()), S_OK);
  bag.reset();
  EXPECT_EQ(destroyed.size(), 3u);  // the handle still holds it
  held.reset();
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4}));
}
