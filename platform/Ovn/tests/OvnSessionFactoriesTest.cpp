// The scene and view-model factories served on the session, the scene
// builder, and their test hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OvnISceneFactory.h"
#include "OvnIViewModelFactory.h"
#include "OvnRunTimeStack.h"
#include "OvnSelectionObject.h"
#include "OvnTestHooks.h"
#include "OvnTestObjects.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QORSession.h"

using ovntest::IdObject;
using ovntest::PathOfIds;
using Step = OvnTestHooks::SceneBuilderStep;

namespace {

// Tests the scene factory, scene builder and view-model factory that a session serves, largely by
// counting the references on one root object. A typical test activates "ovnRTS", builds through
// Create, deletes through the builder and compares RootRefs before and after. The static hooks
// record the builder's calls and inject result codes, so they are reset before and after each
// test. No test here deactivates the run-time stack, so test order within one process matters to
// the test that needs it inactive.
class SessionFactoriesTest : public ::testing::Test {
 protected:
  // The root is made last: if the session cannot be created, the fatal assertion leaves root_ null
  // and TearDown skips its release.
  void SetUp() override {
    OvnTestHooks::Reset();
    QORSession* session = nullptr;
    ASSERT_EQ(QORSession::CreateSession("OvnFactories", session), S_OK);
    root_ = new IdObject("0A1B");
  }
  // The session goes first because ending it deletes what is still built, and a scene or view
  // model left in the builder would keep the root above zero. The result is ignored, as one test
  // has already deleted the session itself.
  void TearDown() override {
    QORSession::DeleteSession("OvnFactories");
    if (root_) {
      EXPECT_EQ(root_->Release(), 0u);  // nothing of the view model holds the root any more
    }
    OvnTestHooks::Reset();
  }

  static QORSession* Session() { return QORSession::GetPtrSession(); }
  // Gives a null variable when the session serves no scene factory, so callers can assert on the
  // result. Repeated calls reach the same builder, which is why a test may call this again to
  // delete what it built earlier.
  static OvnISceneBuilder_var Builder() {
    OvnISceneFactory_var factory(Session());
    OvnISceneBuilder_var builder;
    if (factory) factory->GetSceneBuilder(*builder.put());
    return builder;
  }
  // Release returns the count that remains, so the temporary reference does not show: with three
  // holders the count goes to 4 and back to 3.
  ULONG RootRefs() {
    root_->AddRef();
    return root_->Release();
  }

  IdObject* root_ = nullptr;  // the root occurrence; the test's own reference
};

// Runs the builder's creation the way the session does once "ovnRTS" is active.
HRESULT Create(OvnISceneBuilder* builder, QORBaseUnknown* root, OvnSceneAndViewModel& built, bool withSpecTree) {
  // The last argument asks for representations; the recorded calls show it as withRepresentations.
  return builder->CreateSceneAndViewModel(root, built, withSpecTree, true);
}

}  // namespace

TEST_F(SessionFactoriesTest, FactoriesAreServedOnTheSessionOnly) {
  OvnISceneFactory_var scenes(Session());
  OvnIViewModelFactory_var viewModels(Session());
  ASSERT_TRUE(scenes);
  ASSERT_TRUE(viewModels);
  EXPECT_EQ(scenes->GetImpl(), Session());

  // One scene factory per session, one builder per factory.
  OvnISceneFactory_var again(Session());
  EXPECT_EQ(again.get(), scenes.get());
  OvnISceneBuilder_var a = Builder();
  OvnISceneBuilder_var b = Builder();
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());

  // Another component is not given them.
  QORBaseUnknown_var plain;
  plain.attach(new ovntest::PlainObject());
  EXPECT_FALSE(OvnISceneFactory_var(plain.get()));
  EXPECT_FALSE(OvnIViewModelFactory_var(plain.get()));
}

TEST_F(SessionFactoriesTest, BuilderNeedsTheRunTimeStack) {
  // The refusal can only be seen while the stack is inactive, and an earlier test in the same
  // process may have activated it.
  if (OvnRunTimeStack::IsActive("ovnRTS"))
    GTEST_SKIP() << "\"ovnRTS\" is active already in this process; run each test in its own process";
  OvnISceneBuilder_var builder = Builder();
  ASSERT_TRUE(builder);
  OvnSceneAndViewModel built;
  EXPECT_EQ(Create(builder.get(), root_, built, true), E_UNEXPECTED);
  EXPECT_FALSE(built.scene);
  EXPECT_EQ(RootRefs(), 1u);
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  EXPECT_EQ(Create(builder.get(), root_, built, true), S_OK);
  EXPECT_TRUE(built.scene);
}

TEST_F(SessionFactoriesTest, CreationBuildsSceneAndViewModelAndDeletionLetsGoOfTheModel) {
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  OvnISceneBuilder_var builder = Builder();
  ASSERT_TRUE(builder);
  OvnSceneAndViewModel built;
  ASSERT_EQ(Create(builder.get(), root_, built, true), S_OK);
  ASSERT_TRUE(built.scene);
  ASSERT_TRUE(built.viewModel);
  EXPECT_NE(built.scene->GetKeyId(), built.viewModel->GetKeyId());
  EXPECT_EQ(built.scene->GetRefCount(), 2u);  // the builder's and ours
  EXPECT_EQ(RootRefs(), 3u);                  // ours, the scene's and the view model's

  ASSERT_EQ(builder->DeleteSceneAndViewModel(), S_OK);
  // The test still holds the scene and the view model here, so the count of 1 shows that deletion
  // itself drops the root, without waiting for their last release.
  EXPECT_EQ(RootRefs(), 1u);                  // the model is let go
  EXPECT_EQ(built.scene->GetRefCount(), 1u);  // what we hold stays valid until we release it
  EXPECT_EQ(builder->DeleteSceneAndViewModel(), S_FALSE);

  const std::vector<OvnTestHooks::SceneBuilderCall> calls = OvnTestHooks::GetSceneBuilderCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].step, Step::Create);
  EXPECT_EQ(calls[0].result, S_OK);
  EXPECT_TRUE(calls[0].withSpecTree);
  EXPECT_TRUE(calls[0].withRepresentations);
  EXPECT_EQ(calls[1].step, Step::Delete);
  EXPECT_EQ(calls[1].result, S_OK);
  // A deletion that finds nothing to delete is recorded too, with its S_FALSE.
  EXPECT_EQ(calls[2].result, S_FALSE);
}

TEST_F(SessionFactoriesTest, WithoutSpecTreeThereIsNoViewModel) {
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  OvnISceneBuilder_var builder = Builder();
  OvnSceneAndViewModel built;
  ASSERT_EQ(Create(builder.get(), root_, built, false), S_OK);
  EXPECT_TRUE(built.scene);
  EXPECT_FALSE(built.viewModel);
  // Only the test and the scene hold the root, one fewer than in a build with a view model.
  EXPECT_EQ(RootRefs(), 2u);
  EXPECT_FALSE(OvnTestHooks::GetSceneBuilderCalls().at(0).withSpecTree);
}

// Two different roots tell the builds apart: after one deletion the second root has only the
// test's reference left, while the first still has two.
TEST_F(SessionFactoriesTest, DeletionTakesTheMostRecentBuildFirst) {
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  OvnISceneBuilder_var builder = Builder();
  IdObject* second = new IdObject("2C3D");
  OvnSceneAndViewModel first, next;
  ASSERT_EQ(Create(builder.get(), root_, first, false), S_OK);
  ASSERT_EQ(Create(builder.get(), second, next, false), S_OK);
  ASSERT_EQ(builder->DeleteSceneAndViewModel(), S_OK);
  EXPECT_EQ(second->Release(), 0u);  // the second build let go of its root
  EXPECT_EQ(RootRefs(), 2u);         // the first still shows its own
  ASSERT_EQ(builder->DeleteSceneAndViewModel(), S_OK);
  EXPECT_EQ(RootRefs(), 1u);
}

TEST_F(SessionFactoriesTest, NullRootIsRefusedAndEmptiesTheOutPair) {
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  OvnISceneBuilder_var builder = Builder();
  OvnSceneAndViewModel built;
  // The pair is filled by a real build first, so that the refused call has something to empty.
  ASSERT_EQ(Create(builder.get(), root_, built, true), S_OK);
  EXPECT_EQ(Create(builder.get(), nullptr, built, true), E_INVALIDARG);
  EXPECT_FALSE(built.scene);
  EXPECT_FALSE(built.viewModel);
  // The refused call built nothing: one deletion empties the builder.
  EXPECT_EQ(builder->DeleteSceneAndViewModel(), S_OK);
  EXPECT_EQ(builder->DeleteSceneAndViewModel(), S_FALSE);
}

TEST_F(SessionFactoriesTest, SessionEndDeletesWhatIsStillBuilt) {
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  {
    OvnISceneBuilder_var builder = Builder();
    OvnSceneAndViewModel built;
    ASSERT_EQ(Create(builder.get(), root_, built, true), S_OK);
  }
  EXPECT_EQ(RootRefs(), 3u);
  ASSERT_EQ(QORSession::DeleteSession("OvnFactories"), S_OK);
  EXPECT_EQ(RootRefs(), 1u);
}

TEST_F(SessionFactoriesTest, BuilderFaultsReturnTheirCodeAndDoNothing) {
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  struct Row {
    const char* name;
    Step step;
    HRESULT code;
  };
  // S_FALSE is a success code, so its rows cover a call that reports success and still hands out
  // nothing.
  const Row rows[] = {
      {"no builder, failure", Step::GetBuilder, E_OUTOFMEMORY},
      {"no builder, success code", Step::GetBuilder, S_FALSE},
      {"creation fails", Step::Create, E_FAIL},
      {"creation builds nothing", Step::Create, S_FALSE},
      {"deletion fails", Step::Delete, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OvnTestHooks::Reset();
    OvnISceneFactory_var factory(Session());
    ASSERT_TRUE(factory);
    OvnISceneBuilder_var builder;
    // The builder is fetched before the fault is set, since a fault on GetBuilder would leave the
    // row without one.
    ASSERT_EQ(factory->GetSceneBuilder(*builder.put()), S_OK);
    // Something built before the fault, to see the deletion fault keep it.
    OvnSceneAndViewModel before;
    ASSERT_EQ(Create(builder.get(), root_, before, false), S_OK);
    ASSERT_EQ(RootRefs(), 2u);  // ours and the scene's
    OvnTestHooks::FailSceneBuilder(row.step, row.code);

    switch (row.step) {
      case Step::GetBuilder: {
        // A plain copy without a reference of its own: it starts non-null to show that it is
        // cleared, and nothing is lost when it is.
        OvnISceneBuilder* none = builder.get();
        EXPECT_EQ(factory->GetSceneBuilder(none), row.code);
        EXPECT_EQ(none, nullptr);
        break;
      }
      case Step::Create: {
        OvnSceneAndViewModel built;
        EXPECT_EQ(Create(builder.get(), root_, built, true), row.code);
        EXPECT_FALSE(built.scene);
        EXPECT_FALSE(built.viewModel);
        // Unchanged from before the fault; a full build with its view model would have made it 4.
        EXPECT_EQ(RootRefs(), 2u);
        break;
      }
      case Step::Delete:
        EXPECT_EQ(builder->DeleteSceneAndViewModel(), row.code);
        EXPECT_EQ(RootRefs(), 2u);  // still shown
        break;
    }
    // A failed request for the builder is not recorded as a builder call, so the last entry is
    // still the earlier successful creation.
    EXPECT_EQ(OvnTestHooks::GetSceneBuilderCalls().back().result,
              row.step == Step::GetBuilder ? S_OK : row.code);

    // Off again: the builder works and empties itself.
    OvnTestHooks::FailSceneBuilder(row.step, S_OK);
    // One S_OK and then S_FALSE show that exactly the build made before the fault was left,
    // whichever step failed.
    EXPECT_EQ(builder->DeleteSceneAndViewModel(), S_OK);
    EXPECT_EQ(builder->DeleteSceneAndViewModel(), S_FALSE);
  }
}

TEST_F(SessionFactoriesTest, ConversionGivesTheSelectionOfThePathInTheScene) {
  ASSERT_EQ(OvnRunTimeStack::Activate("ovnRTS"), S_OK);
  OvnSceneAndViewModel built;
  ASSERT_EQ(Create(Builder().get(), root_, built, true), S_OK);
  OvnIViewModelFactory_var factory(Session());
  ASSERT_TRUE(factory);

  QORPathElement_var path = ovntest::NewPath();
  path->AddChildElement(root_);
  QORBaseUnknown* child = new IdObject("2C3D");
  path->AddChildElement(child);
  // The path keeps the child alive from here on; root_ stays the test's own as well.
  child->Release();

  QORListPtrOvnSelectionObject list;
  ASSERT_EQ(factory->CreateSelectionObjectsFromPathElement(path.get(), *built.scene.get(), list), S_OK);
  ASSERT_EQ(list.Size(), 1);
  // The selection carries the key of the scene passed in, which differs from the view model's.
  EXPECT_EQ(list[1]->GetTreeKey(), built.scene->GetKeyId());
  ASSERT_EQ(list[1]->GetIdPath().size(), 2u);
  EXPECT_EQ(list[1]->GetIdPath()[0].str(), "0A1B");
  EXPECT_EQ(list[1]->GetIdPath()[1].str(), "2C3D");

  // Its refusals are those of the selection objects.
  EXPECT_EQ(factory->CreateSelectionObjectsFromPathElement(nullptr, *built.scene.get(), list), E_INVALIDARG);
  // The refused call leaves the earlier selection in the list.
  EXPECT_EQ(list.Size(), 1);
  list.RemoveAll();
  path.reset();
  ASSERT_EQ(Builder()->DeleteSceneAndViewModel(), S_OK);
}

// The conversion takes any tree key, so no scene is built and "ovnRTS" is not needed.
TEST_F(SessionFactoriesTest, ConversionHooks) {
  QORPathElement_var path = PathOfIds({"0A1B", "2C3D"});
  OvnSharableVar<OvnViewTreeKey> key;
  key.attach(new OvnViewTreeKey());
  OvnIViewModelFactory_var factory(Session());
  ASSERT_TRUE(factory);

  struct Row {
    const char* name;
    HRESULT fault;
    int count;
    HRESULT expected;
    int objects;
  };
  // Counts of 0 and 1 both give the ordinary single selection. A count of 3 gives two empty
  // selections and then the real one, and a fault code other than S_OK leaves the list empty
  // whatever the count.
  const Row rows[] = {
      {"off", S_OK, 0, S_OK, 1},
      {"count of one is off", S_OK, 1, S_OK, 1},
      {"three objects", S_OK, 3, S_OK, 3},
      {"failure", E_FAIL, 0, E_FAIL, 0},
      {"success with nothing", S_FALSE, 0, S_FALSE, 0},
      {"failure wins over the count", E_OUTOFMEMORY, 3, E_OUTOFMEMORY, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OvnTestHooks::Reset();
    OvnTestHooks::FailViewModelConversion(row.fault);
    OvnTestHooks::SetViewModelConversionCount(row.count);
    QORListPtrOvnSelectionObject list;
    EXPECT_EQ(factory->CreateSelectionObjectsFromPathElement(path.get(), *key.get(), list), row.expected);
    ASSERT_EQ(list.Size(), row.objects);
    if (row.objects == 0) continue;
    // The path's own selection comes last; those before it designate nothing.
    const OvnSelectionObject& last = *list[list.Size()];
    EXPECT_EQ(last.GetIdPath().size(), 2u);
    EXPECT_EQ(last.GetTreeKey(), key->GetKeyId());
    // Stops before the last position: with three objects it checks 1 and 2, and with one it does
    // not run.
    for (int i = 1; i < list.Size(); ++i) {
      EXPECT_TRUE(list[i]->GetIdPath().empty());
      QORPathElement_var none;
      EXPECT_EQ(list[i]->GetPathElement(*none.put()), E_FAIL);
    }
  }

  // A path it cannot write still fails with the hook on, and appends nothing.
  OvnTestHooks::Reset();
  OvnTestHooks::SetViewModelConversionCount(3);
  QORListPtrOvnSelectionObject list;
  EXPECT_EQ(factory->CreateSelectionObjectsFromPathElement(ovntest::NewPath().get(), *key.get(), list),
            E_INVALIDARG);
  EXPECT_EQ(list.Size(), 0);
}
