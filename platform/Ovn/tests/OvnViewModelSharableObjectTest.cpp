// Tests of the counting of shared view-model objects.
#include <gtest/gtest.h>

#include "OvnViewModelSharableObject.h"

namespace {

// Checks that a shared view-model object starts with its creator's reference and is destroyed by
// the release that brings the count to zero, seen through a flag set in the destructor.
class Scene : public OvnViewModelSharableObject {
 public:
  explicit Scene(bool& destroyed) : destroyed_(destroyed) {}

 private:
  ~Scene() override { destroyed_ = true; }
  bool& destroyed_;
};

}  // namespace

TEST(OvnViewModelSharableObject, LastReleaseDestroys) {
  bool destroyed = false;
  Scene* scene = new Scene(destroyed);
  EXPECT_EQ(scene->GetRefCount(), 1u);  // the creator's reference
  EXPECT_EQ(scene->AddRef(), 2u);
  EXPECT_EQ(scene->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(scene->Release(), 0u);
  EXPECT_TRUE(destroyed);
}
