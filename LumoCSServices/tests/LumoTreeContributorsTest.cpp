// The tree contributors of reference planes and tools as the view model
// reaches them: through the contributor interface of features of the late
// types "MechanicalRefPlane" and "MechanicalTool", and through a contributor
// derived from the adapter without hooks of its own.
#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "LumoCSServicesTestSupport.h"
#include "LumoTreeFakeFeature.h"
#include "LumoViewModelTreeContributorAdapter.h"
#include "OvnIViewModelContributorTree.h"
#include "QORDictionary.h"
#include "QORMsgCatalog.h"

namespace lumocstest {
namespace {

// The adapter as it stands, on a late type of the test.
class PlainContributor : public LumoViewModelSpecTreeContributorAdapter {
 protected:
  // Protected as in the adapter: an instance ends through its reference count, not through a
  // delete by the test.
  ~PlainContributor() override = default;
};

// The link between the two halves of the set-up: SetUp registers the contributor for this type,
// and a fake feature made with it finds that contributor.
constexpr const char* kPlainType = "LumoTestMechanicalFeature";

class LumoSpecTreeContributors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_NE(loader_.Load("LumoCSServices", error), nullptr) << error;
    // Registers the same factory for both interfaces, so a feature of this type reaches the
    // contributor by the tree interface as well as by the data interface.
    for (const IID* iid : {&IID_OvnIViewModelContributorSpecTree, &IID_OvnIViewModelContributorData})
      ASSERT_TRUE(SUCCEEDED(QORDictionary::RegisterExtension(
          "LumoTestPlainContributor", QORExtensionKind::Data, kPlainType, *iid,
          []() -> QORBaseUnknown* {
            // The cast fixes the way to QORBaseUnknown: the pointer handed out is the base that
            // belongs to the tree interface.
            return static_cast<OvnIViewModelContributorSpecTree*>(new PlainContributor());
          },
          "LumoTreeContributorsTest")));
  }
  // Removes the entries by the framework name they were registered under, so the next test can
  // register them anew.
  void TearDown() override { QORDictionary::RemoveFramework("LumoTreeContributorsTest"); }

  // A new feature kept for the test's life.
  FakeFeature& Make(const char* lateType) {
    // A null late type gives a feature without a contributor, which the tests use for parts,
    // containers and bodies. The returned reference stays valid when keep_ grows, because only the
    // handles move and not the features.
    auto* feature = new FakeFeature(lateType);
    keep_.emplace_back();
    // attach takes over the first reference of the new object, so the feature ends with the
    // fixture.
    keep_.back().attach(feature);
    return *feature;
  }

  // The element data the feature's contributor builds in a transaction.
  static OvnViewModelEltData Build(FakeFeature& feature) {
    // Asks the feature for its tree interface, the way the view model does. Which contributor
    // answers depends on the late type given to Make.
    OvnIViewModelContributorSpecTree_var contributor(&feature);
    EXPECT_TRUE(contributor);
    // The expectation above does not stop the function, and ASSERT cannot be used in one that
    // returns a value. This return keeps a missing contributor from being called.
    if (!contributor) return {};
    OvnViewModelTransaction transaction;
    OvnViewModelElement* element = nullptr;
    EXPECT_EQ(contributor->CreateViewModelEltDataAndAttributes(transaction, element), S_OK);
    if (!element) return {};
    EXPECT_EQ(transaction.GetRegistration(element), 1);
    // Any success code will do for the update, while the creation above has to give S_OK exactly.
    // The data is filled only after both steps.
    EXPECT_TRUE(SUCCEEDED(contributor->UpdateViewTreeElementDataAndAttributes(
        transaction, OvnViewModelNotification(), element)));
    // Returned as a copy, because the transaction that the element was made in ends with this
    // function.
    return *element->GetData();
  }

  static std::vector<std::pair<int, bool>> States(std::initializer_list<std::pair<int, bool>> states) {
    return states;
  }

  BrelHostLoader loader_;
  std::vector<QORBaseUnknown_var> keep_;
};

// Compares each alias as a whole: a difference in case or a suffix such as ".1" makes the plane an
// ordinary one. The third plane has no catalogue text here, so its label is empty while its icon
// still comes from the table.
TEST_F(LumoSpecTreeContributors, ReferencePlanesOfTheAxisSystemShowTheirLabelAndIcon) {
  // The catalog is the process's and keeps its texts: entered anew (S_OK) or
  // again by an earlier run in this process (S_FALSE).
  for (const auto& [key, text] : {std::pair{"VyxCSMoGsmRefPlane.XYPlaneLabel", "XY plane"},
                                  std::pair{"VyxCSMoGsmRefPlane.YZPlaneLabel", "YZ plane"}}) {
    // Only the first two labels are entered. Adding the third anywhere in this process would
    // change the result of the "zx-plane" row, because the texts stay.
    const HRESULT entered = QORMsgCatalog::SetMessage("VyxCSMoGsmRefGeomsNLS", key, text);
    ASSERT_TRUE(entered == S_OK || entered == S_FALSE) << key;
  }
  const struct {
    std::optional<std::string> alias;
    const char* label;
    const char* icon;
  } cases[] = {
      {"xy-plane", "XY plane", "WebXYPlane"},
      {"yz-plane", "YZ plane", "WebYZPlane"},
      {"zx-plane", "", "WebZXPlane"},  // no text in the catalog: the empty default
      {"XY-plane", "", ""},
      {"xy-plane.1", "", ""},
      {"Plane.4", "", ""},
      {std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias.value_or("(no alias)"));
    FakeFeature& plane = Make("MechanicalRefPlane");
    plane.alias = c.alias;
    // The feature has an icon of its own, so the empty icon expected for "Plane.4" shows that the
    // contributor does not fall back to the feature's.
    plane.icon = "PlaneIcon";
    const OvnViewModelEltData data = Build(plane);
    // Exactly one entry is expected, even for a plane that is not recognised, where that entry is
    // the empty string.
    EXPECT_EQ(data.GetAliases(), std::vector<QORUnicodeString>{c.label});
    EXPECT_EQ(data.GetIconName().str(), c.icon);
    EXPECT_EQ(data.GetIconModule().str(), "");
    // Empty as well, unlike the JSON text that tools and plain features give: the plane
    // contributor replaces that hook and the one for the icon module.
    EXPECT_EQ(data.GetSubTypeId().str(), "");
  }
}

// The second row holds the main-body test against the operation: the body is removed and is the
// main one, and the main body wins. "Intersect" has no icon of its own and keeps the feature's.
TEST_F(LumoSpecTreeContributors, ToolsTellTheMainBodyAndShowAddedAndRemovedBodies) {
  const struct {
    const char* what;
    bool main;
    std::optional<std::string> operation;
    const char* icon;
  } cases[] = {
      {"main body", true, std::nullopt, "BodyIcon"},
      {"main body that removes", true, "Remove", "BodyIcon"},
      {"removed body", false, "Remove", "I_OldNegativeBody"},
      {"added body", false, "Add", "I_OldPositiveBody"},
      {"intersected body", false, "Intersect", "BodyIcon"},
      {"body without shape properties", false, std::nullopt, "BodyIcon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFeature& tool = Make("MechanicalTool");
    FakeFeature& other = Make(nullptr);
    FakeFeature& part = Make(nullptr);
    FakeFeature& container = Make(nullptr);
    // The second member is the part's main body. In the other rows it is a different feature, so
    // the way to the part succeeds and the comparison alone gives false.
    part.asPart = FakeFeature::Part{nullptr, c.main ? &tool : &other};
    container.part = &part;
    // Gives the tool its type, its up-to-date flag, no father and the container. The container
    // leads to the part, and without any link of this chain no body would count as the main one.
    tool.spec = FakeFeature::Spec{"Body", true, nullptr, &container};
    tool.icon = "BodyIcon";
    tool.operationKind = c.operation;
    const OvnViewModelEltData data = Build(tool);
    EXPECT_EQ(data.GetIconName().str(), c.icon);
    // The tool contributor does not replace the icon module, so the adapter's value shows even
    // with an icon chosen by operation.
    EXPECT_EQ(data.GetIconModule().str(), "LumoSpecTree");
    EXPECT_EQ(data.GetType().str(), "Body");
    // Parsing makes the spacing of the text irrelevant, but ordered_json keeps the keys in order,
    // so isMainTool has to come before subTypeId.
    EXPECT_EQ(nlohmann::ordered_json::parse(data.GetSubTypeId().str()),
              nlohmann::ordered_json({{"isMainTool", c.main}, {"subTypeId", ""}}));
  }
}

// The plain contributor replaces no hook, so this is what derived contributors get for what they
// leave alone. A feature without any of the interfaces still gives a complete sub-type text with
// both flags false.
TEST_F(LumoSpecTreeContributors, AdapterGivesTypeSubTypeAndIconOfTheFeature) {
  const struct {
    const char* what;
    std::function<void(FakeFeature&, FakeFeature&)> setup;
    const char* type;
    bool datum;
    bool polyhedral;
    const char* icon;
  } cases[] = {
      {"bare feature", [](FakeFeature&, FakeFeature&) {}, "", false, false, ""},
      {"datum with a polyhedral body",
       [](FakeFeature& f, FakeFeature& body) {
         f.spec = FakeFeature::Spec{"Pad"};
         f.datum = S_OK;
         f.geometrical = true;
         f.body = &body;
         body.topology = QORIBodyTopology::Kind::Polyhedral;
         f.icon = "PadIcon";
       },
       "Pad", true, true, "PadIcon"},
      {"feature with an exact body and a failing datum query",
       [](FakeFeature& f, FakeFeature& body) {
         // A failing query must read as "not a datum"; only the S_OK in the row before gives true.
         f.datum = E_FAIL;
         f.geometrical = true;
         f.body = &body;
         // The adapter documents S_FALSE for an exact body. As that is a success code too, a mere
         // test for success would wrongly report the body as polyhedral.
         body.topology = QORIBodyTopology::Kind::Exact;
         f.icon = "";
       },
       "", false, false, ""},
      {"geometrical feature without a body", [](FakeFeature& f, FakeFeature&) { f.geometrical = true; }, "",
       false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFeature& feature = Make(kPlainType);
    // The second feature serves as the result body and is made for every row, though the row
    // decides whether it is attached.
    c.setup(feature, Make(nullptr));
    const OvnViewModelEltData data = Build(feature);
    EXPECT_EQ(data.GetType().str(), c.type);
    EXPECT_EQ(
        nlohmann::ordered_json::parse(data.GetSubTypeId().str()),
        nlohmann::ordered_json({{"isADatum", c.datum}, {"isPolyhedral", c.polyhedral}, {"subTypeId", ""}}));
    EXPECT_EQ(data.GetIconName().str(), c.icon);
    EXPECT_EQ(data.GetIconModule().str(), "LumoSpecTree");
    EXPECT_EQ(data.GetAliases(), std::vector<QORUnicodeString>{""});
  }
}

// The whole list is compared, so the order 3, 2, 1 counts as well as the values. State 3 is true
// for an up-to-date feature. State 6 is added only for a feature with a link status and is true
// only for the intact link.
TEST_F(LumoSpecTreeContributors, StatesFollowTheFeatureAndItsImportLink) {
  const struct {
    const char* what;
    std::function<void(FakeFeature&)> setup;
    std::vector<std::pair<int, bool>> states;
  } cases[] = {
      {"bare feature", [](FakeFeature&) {}, {{3, true}, {2, false}, {1, false}}},
      {"out of date, hidden, deactivated",
       [](FakeFeature& f) {
         // The second value is the up-to-date flag, which turns state 3 to false. The hide and
         // deactivation settings below turn states 2 and 1 to true.
         f.spec = FakeFeature::Spec{"Pad", false};
         f.show = 1;
         f.inactive = true;
       },
       {{3, false}, {2, true}, {1, true}}},
      {"shown", [](FakeFeature& f) { f.show = 0; }, {{3, true}, {2, false}, {1, false}}},
      {"link intact",
       [](FakeFeature& f) { f.linkStatus = "I_PLMLinksOK"; },
       {{3, true}, {2, false}, {1, false}, {6, true}}},
      {"link broken remote",
       [](FakeFeature& f) { f.linkStatus = "I_PLMLinksBrokenRemote"; },
       {{3, true}, {2, false}, {1, false}, {6, false}}},
      {"link mask broken",
       [](FakeFeature& f) { f.linkStatus = "I_PLMLinksMaskBroken"; },
       {{3, true}, {2, false}, {1, false}, {6, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFeature& feature = Make(kPlainType);
    c.setup(feature);
    EXPECT_EQ(Build(feature).GetStates(), c.states);
  }
}

// An error reaches the element only when the update failed and kept an error whose type is not 0.
// The message is dropped together with the type: the kept text "none" of type 0 does not appear.
TEST_F(LumoSpecTreeContributors, UpdateErrorsShowOnlyForAFailedUpdateWithAnError) {
  const struct {
    const char* what;
    // The first value tells whether the update failed, the pair is the kept error. The "updated"
    // row keeps an error as well, and it must be ignored because the first value is 0.
    std::optional<FakeFeature::UpdateError> update;
    int type;
    const char* id;
  } cases[] = {
      {"failed with an error", FakeFeature::UpdateError{1, std::make_pair(4, "Cannot update")}, 4,
       "Cannot update"},
      {"failed with error type 0", FakeFeature::UpdateError{1, std::make_pair(0, "none")}, 0, ""},
      {"failed without a kept error", FakeFeature::UpdateError{1, std::nullopt}, 0, ""},
      {"updated", FakeFeature::UpdateError{0, std::make_pair(4, "Cannot update")}, 0, ""},
      {"no update error interface", std::nullopt, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFeature& feature = Make(kPlainType);
    feature.update = c.update;
    const OvnViewModelEltData data = Build(feature);
    EXPECT_EQ(data.GetErrorType(), c.type);
    EXPECT_EQ(data.GetErrorId().str(), c.id);
  }
}

// Marks a feature with state 4 when it is the part's object in work. The rows change one link at a
// time: which feature is in work, whether there is one, and whether the fathers lead to a tool.
TEST_F(LumoSpecTreeContributors, TheObjectInWorkOfItsToolIsMarked) {
  const struct {
    const char* what;
    bool inTool;
    bool inWorkIsFeature;
    bool partHasInWork;
    bool marked;
  } cases[] = {
      {"feature in work", true, true, true, true},
      {"another feature in work", true, false, true, false},
      {"no object in work", true, false, false, false},
      // Outside any tool neither position is known; that is not the object
      // in work.
      {"feature outside a tool", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFeature& feature = Make(kPlainType);
    FakeFeature& sibling = Make(nullptr);
    FakeFeature& group = Make(nullptr);
    FakeFeature& tool = Make(nullptr);
    FakeFeature& part = Make(nullptr);
    FakeFeature& container = Make(nullptr);
    container.part = &part;
    // The first member is the object in work and the second the main body, which plays no part
    // here. Without an object in work the sibling is not entered either.
    part.asPart =
        FakeFeature::Part{c.partHasInWork ? (c.inWorkIsFeature ? &feature : &sibling) : nullptr, nullptr};
    // The feature sits in a group of the tool, so the walk passes a father
    // that is no tool.
    group.spec = FakeFeature::Spec{"Group", true, c.inTool ? &tool : nullptr, &container};
    // The feature's father is the group and not the tool, so finding the tool takes two steps up.
    feature.spec = FakeFeature::Spec{"Pad", true, &group, &container};
    tool.basicTool = true;
    tool.children = std::vector<QORBaseUnknown*>{&group};
    // The descendants reach below the direct children: the tool's only child is the group, but the
    // feature is found here in third place. With the sibling in work the place is the second, so
    // the two differ and nothing is marked.
    tool.descendants = {&group, &sibling, &feature};
    const auto states = Build(feature).GetStates();
    // The mark must appear once at most; the other states of the feature are left to the test of
    // states above.
    EXPECT_EQ(std::count(states.begin(), states.end(), std::make_pair(4, true)), c.marked ? 1 : 0);
  }
}

// Two filters apply: a child must be a spec object and must have a tree contributor. Of four
// children the first fails the second filter and the third fails the first, so the sub-tool and
// the plane remain in their original order.
TEST_F(LumoSpecTreeContributors, ToolChildrenAreItsSpecObjectsThatContribute) {
  FakeFeature& tool = Make("MechanicalTool");
  FakeFeature& plane = Make("MechanicalRefPlane");
  FakeFeature& subTool = Make("MechanicalTool");
  FakeFeature& specWithoutContributor = Make(nullptr);
  FakeFeature& planeNotSpec = Make("MechanicalRefPlane");
  plane.spec = subTool.spec = specWithoutContributor.spec = FakeFeature::Spec{"Any"};
  tool.children = std::vector<QORBaseUnknown*>{&specWithoutContributor, &subTool, &planeNotSpec, &plane};

  OvnIViewModelContributorSpecTree_var contributor(&tool);
  ASSERT_TRUE(contributor);
  std::vector<OvnIViewModelContributorSpecTree*> children;
  ASSERT_EQ(contributor->GetChildContributors(children), S_OK);
  // Stops the test on a wrong count, because the lines below index the first two entries.
  ASSERT_EQ(children.size(), 2u);
  // The list holds contributors, not features. Bringing both sides to QORBaseUnknown gives
  // pointers that can be compared for identity.
  EXPECT_EQ(QORBaseUnknown_var(children[0]).get(), QORBaseUnknown_var(&subTool).get());
  EXPECT_EQ(QORBaseUnknown_var(children[1]).get(), QORBaseUnknown_var(&plane).get());
  // The call added a reference to each entry, which the raw pointers do not give back by
  // themselves.
  for (OvnIViewModelContributorSpecTree* child : children) child->Release();
}

// The child passes both filters of the tool test, being a spec object with a contributor. The list
// is still empty, because these types use the adapter's GetChildren, which lists nothing.
TEST_F(LumoSpecTreeContributors, AnAdapterWithoutChildrenOfItsOwnContributesNone) {
  for (const char* lateType : {kPlainType, "MechanicalRefPlane"}) {
    SCOPED_TRACE(lateType);
    FakeFeature& feature = Make(lateType);
    FakeFeature& child = Make("MechanicalRefPlane");
    child.spec = FakeFeature::Spec{"Plane"};
    feature.children = std::vector<QORBaseUnknown*>{&child};
    OvnIViewModelContributorSpecTree_var contributor(&feature);
    ASSERT_TRUE(contributor);
    std::vector<OvnIViewModelContributorSpecTree*> children;
    EXPECT_EQ(contributor->GetChildContributors(children), S_OK);
    EXPECT_TRUE(children.empty());
  }
}

// A view model whose transaction fails one chosen step.
class FailingTransaction : public OvnViewModelTransaction {
 public:
  enum class Step { None, Find, Create, Register };
  explicit FailingTransaction(Step step) : step_(step) {}
  // Each override fails only in its own step and otherwise runs the real transaction. The steps
  // before the chosen one therefore succeed, and the failure comes at a known point of the
  // creation.
  HRESULT FindElement(OvnIViewModelContributorSpecTree* c, OvnViewModelElement*& e) override {
    return step_ == Step::Find ? E_FAIL : OvnViewModelTransaction::FindElement(c, e);
  }
  HRESULT CreateElement(OvnIViewModelContributorSpecTree* c, OvnViewModelElement*& e) override {
    return step_ == Step::Create ? E_FAIL : OvnViewModelTransaction::CreateElement(c, e);
  }
  HRESULT RegisterElement(OvnViewModelElement* e, int mode) override {
    return step_ == Step::Register ? E_FAIL : OvnViewModelTransaction::RegisterElement(e, mode);
  }

 private:
  Step step_;
};

// Goes through the three steps in the order in which an element comes about. The later the
// failure, the more has already been done when it has to be reported.
TEST_F(LumoSpecTreeContributors, ElementCreationFailsWithAnyStepOfTheTransaction) {
  using Step = FailingTransaction::Step;
  for (const Step step : {Step::Find, Step::Create, Step::Register}) {
    SCOPED_TRACE(static_cast<int>(step));
    FakeFeature& plane = Make("MechanicalRefPlane");
    OvnIViewModelContributorSpecTree_var contributor(&plane);
    ASSERT_TRUE(contributor);
    FailingTransaction transaction(step);
    // Starts with a value other than null, so the null expected below must come from the call.
    OvnViewModelElement* element = reinterpret_cast<OvnViewModelElement*>(&transaction);
    EXPECT_EQ(contributor->CreateViewModelEltDataAndAttributes(transaction, element), E_FAIL);
    // Holds for the registration step too, where an element has already been created by the time
    // the call fails.
    EXPECT_EQ(element, nullptr);
  }
}

// Both creations run in the same transaction, where the second call finds the element of the first
// instead of making another.
TEST_F(LumoSpecTreeContributors, AnExistingElementIsReusedAndAnEmptyOneIsNotUpdated) {
  FakeFeature& plane = Make("MechanicalRefPlane");
  OvnIViewModelContributorSpecTree_var contributor(&plane);
  ASSERT_TRUE(contributor);
  OvnViewModelTransaction transaction;
  OvnViewModelElement* first = nullptr;
  OvnViewModelElement* second = nullptr;
  ASSERT_EQ(contributor->CreateViewModelEltDataAndAttributes(transaction, first), S_OK);
  ASSERT_EQ(contributor->CreateViewModelEltDataAndAttributes(transaction, second), S_OK);
  EXPECT_EQ(first, second);

  const OvnViewModelNotification notification;
  EXPECT_EQ(contributor->UpdateViewTreeElementDataAndAttributes(transaction, notification, nullptr), E_FAIL);
  // Now the element exists but has no data. This is a different case from the null pointer above
  // and has to fail in the same way.
  first->DropData();
  EXPECT_EQ(contributor->UpdateViewTreeElementDataAndAttributes(transaction, notification, first), E_FAIL);
}

// Content without element data is no error: there is nothing to fill in, and the result is still
// 0.
TEST_F(LumoSpecTreeContributors, ContentWithoutElementDataBuildsNothing) {
  FakeFeature& plane = Make("MechanicalRefPlane");
  OvnIViewModelContributorSpecTree_var contributor(&plane);
  ASSERT_TRUE(contributor);
  OvnViewModelContent content(nullptr);
  EXPECT_EQ(contributor->BuildCustomContent(content), 0);
}

// Creates both contributors through the library's exported functions alone, with no feature and no
// dictionary involved. They must offer the tree and the data interface even when they stand by
// themselves.
TEST_F(LumoSpecTreeContributors, ContributorsAreCreatedByTheirExports) {
  for (const char* name :
       {"CreateTIEOvnIViewModelContributorSpecTreeLumoViewModelSpecTreeContributorMechanicalRefPlane",
        "CreateTIEOvnIViewModelContributorSpecTreeLumoViewModelSpecTreeContributorMechanicalTool"}) {
    SCOPED_TRACE(name);
    void* handle = dlopen("libLumoCSServices.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    const auto create = reinterpret_cast<QORBaseUnknown* (*)()>(dlsym(handle, name));
    // Drops only the count of the dlopen above; the fixture's loader still holds the library, so
    // the function can be called below.
    dlclose(handle);
    ASSERT_NE(create, nullptr);
    QORBaseUnknown_var made;
    // The export hands over a new object with its reference, which attach takes without adding
    // one, so the handle's end frees the object.
    made.attach(create());
    ASSERT_TRUE(made);
    EXPECT_TRUE(OvnIViewModelContributorSpecTree_var(made.get()));
    EXPECT_TRUE(OvnIViewModelContributorData_var(made.get()));
  }
}

}  // namespace
}  // namespace lumocstest
