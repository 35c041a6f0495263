// Selection services of both libraries: selection objects from paths and
// paths from selection objects, one or a list at a time, and the occurrence
// that a move of a selection acts on.
#include "OrrinAuthSelectionServices.h"
#include "OrrinEngLoadTestSupport.h"
#include "OrrinEngSelectionServices.h"
#include "OvnTestHooks.h"
#include "QORListPtrQORPathElement.h"

namespace orrinengloadtest {
namespace {

// The four conversions, as each library offers them.
struct Conversions {
  const char* name;
  // The selection comes back through a raw pointer that the caller owns, which is why the tests
  // wrap it in a unique_ptr at once. When the conversion fails, the pointer keeps the value it had
  // before the call.
  HRESULT (*fromPath)(const QORPathElement*, const OvnViewTreeKey&, OvnSelectionObject*&);
  HRESULT (*fromPaths)
  (const std::vector<QORPathElement*>&, const OvnViewTreeKey&, std::vector<OvnSelectionObject*>&);
  HRESULT (*toPath)(const OvnSelectionObject*, QORPathElement*&);
  // An empty list is a success for this direction and leaves the output empty, whereas fromPaths
  // answers E_FAIL for one.
  HRESULT (*toPaths)(const std::vector<OvnSelectionObject*>&, QORListPtrQORPathElement&);
};

// The tests loop over this table, so both libraries are held to the same codes and outputs. The
// rows are filled by position and must follow the member order of the struct.
const Conversions kLibraries[] = {
    {"engineering", &OrrinEngSelectionServices::OvnSelectionObjectFromPathElement,
     &OrrinEngSelectionServices::OvnSelectionObjectsFromPathElements,
     &OrrinEngSelectionServices::PathElementFromOvnSelectionObject,
     &OrrinEngSelectionServices::PathElementsFromOvnSelectionObjects},
    {"authoring", &OrrinAuthSelectionServices::OvnSelectionObjectFromPathElement,
     &OrrinAuthSelectionServices::OvnSelectionObjectsFromPathElements,
     &OrrinAuthSelectionServices::PathElementFromOvnSelectionObject,
     &OrrinAuthSelectionServices::PathElementsFromOvnSelectionObjects},
};

// Owns what a conversion handed out.
struct OwnedSelections {
  std::vector<OvnSelectionObject*> items;
  // A list conversion can stop half way and still have handed out objects, and an ASSERT can leave
  // the test early. Deleting here frees whatever is in the list in both cases.
  ~OwnedSelections() {
    for (OvnSelectionObject* s : items) delete s;
  }
};

class OrrinEngSelections : public PlantTest {
 protected:
  void SetUp() override {
    PlantTest::SetUp();
    // An ASSERT in the base SetUp only returns from that function. Without this check the set-up
    // would go on and try to open a plant that was never seeded.
    ASSERT_FALSE(HasFatalFailure());
    // The hooks keep their settings outside the fixture object, so they are cleared before the
    // plant is opened and again in TearDown. A forced count or result would otherwise reach the
    // next test.
    OvnTestHooks::Reset();
    OpenPlant(false);
  }
  void TearDown() override {
    OvnTestHooks::Reset();
    PlantTest::TearDown();
  }
  // The base SetUp asks this while seeding, so Cell.1 is stored with rigidity 0. The rows below
  // that expect Robot.1 to be movable depend on it.
  bool CellFlexible() const override { return true; }
};

const std::vector<const char*> kRobot1Path = {kPlant, kCell1, kRobot1};
// The last id is that of the representation instance, not of the shape it shows: a path is made of
// the ids of occurrences and representation occurrences.
const std::vector<const char*> kConveyorShapePath = {kPlant, kConveyor1, kConveyorRep};

TEST_F(OrrinEngSelections, PathToSelectionAndBack) {
  for (const Conversions& c : kLibraries) {
    SCOPED_TRACE(c.name);
    const QORPathElement_var path = PathOf(kConveyorShapePath);
    ASSERT_TRUE(path);
    OvnSelectionObject* raw = nullptr;
    ASSERT_EQ(c.fromPath(path.get(), *key_.get(), raw), S_OK);
    const std::unique_ptr<OvnSelectionObject> selection(raw);
    ASSERT_TRUE(selection);
    EXPECT_EQ(IdsOf(*selection), (std::vector<std::string>{kPlant, kConveyor1, kConveyorRep}));
    EXPECT_EQ(selection->GetTreeKey(), key_->GetKeyId());

    QORPathElement_var back;
    ASSERT_EQ(c.toPath(selection.get(), *back.put()), S_OK);
    ASSERT_TRUE(back);
    // ElementsOf gives object addresses, so this asks for the very same session objects and not
    // just for equal ids.
    EXPECT_EQ(ElementsOf(back.get()), ElementsOf(path.get()));

    // A selection as the client sends it, resolved in the session.
    Ovn::Parameters in;
    WriteSelection(in, "selection", kConveyorShapePath);
    OvnSelectionObject* readRaw = nullptr;
    // The object read back is a new one built from the written set and belongs to the test.
    // Converting it shows that the id path and tree key alone are enough to find the session's
    // objects again.
    ASSERT_EQ(OrrinTypedObjectServices::ReadObject(in, "selection", OvnSelectionObject::_Type, readRaw),
              S_OK);
    const std::unique_ptr<OvnSelectionObject> read(readRaw);
    QORPathElement_var resolved;
    ASSERT_EQ(c.toPath(read.get(), *resolved.put()), S_OK);
    EXPECT_EQ(ElementsOf(resolved.get()), ElementsOf(path.get()));
  }
}

TEST_F(OrrinEngSelections, NullsAreRefusedAndOutputsLeftAlone) {
  for (const Conversions& c : kLibraries) {
    SCOPED_TRACE(c.name);
    // An address that no object has shows whether the output was written at all, which a null
    // start value could not. It must never be dereferenced or deleted, so it stays out of a
    // unique_ptr.
    OvnSelectionObject* sentinel = reinterpret_cast<OvnSelectionObject*>(0x1);
    EXPECT_EQ(c.fromPath(nullptr, *key_.get(), sentinel), E_FAIL);
    EXPECT_EQ(sentinel, reinterpret_cast<OvnSelectionObject*>(0x1));
    QORPathElement* path = nullptr;
    EXPECT_EQ(c.toPath(nullptr, path), E_FAIL);
    EXPECT_EQ(path, nullptr);
  }
}

TEST_F(OrrinEngSelections, OfSeveralSelectionObjectsForOnePathOnlyTheFirstIsHandedOut) {
  // The platform conversion is made to yield three selection objects for one path. The setting
  // stays in force for both libraries, until TearDown clears it.
  OvnTestHooks::SetSelectionConversionCount(3);
  for (const Conversions& c : kLibraries) {
    SCOPED_TRACE(c.name);
    const QORPathElement_var path = PathOf(kRobot1Path);
    OvnSelectionObject* raw = nullptr;
    ASSERT_EQ(c.fromPath(path.get(), *key_.get(), raw), S_OK);
    const std::unique_ptr<OvnSelectionObject> selection(raw);
    ASSERT_TRUE(selection);
    EXPECT_EQ(IdsOf(*selection),
              (std::vector<std::string>{kPlant, kCell1, kRobot1}));  // the first, the path's own

    OwnedSelections list;
    // The same path given twice makes two entries, not one and not 2 x 3 = 6: duplicates are kept,
    // and the surplus objects of each path are not handed out.
    ASSERT_EQ(c.fromPaths({path.get(), path.get()}, *key_.get(), list.items), S_OK);
    ASSERT_EQ(list.items.size(), 2u);
    for (OvnSelectionObject* s : list.items) EXPECT_EQ(IdsOf(*s).size(), 3u);
  }
}

TEST_F(OrrinEngSelections, AFailedConversionLeavesTheOutputAsItWas) {
  OvnTestHooks::SetSelectionConversionResult(E_UNEXPECTED);
  for (const Conversions& c : kLibraries) {
    SCOPED_TRACE(c.name);
    const QORPathElement_var path = PathOf(kRobot1Path);
    OvnSelectionObject* out = nullptr;
    // The platform's own code comes through unchanged, unlike a null path, which gives E_FAIL.
    EXPECT_EQ(c.fromPath(path.get(), *key_.get(), out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
  }
}

TEST_F(OrrinEngSelections, ListOfPathsStopsAtTheFirstCodeOtherThanSOk) {
  for (const Conversions& c : kLibraries) {
    SCOPED_TRACE(c.name);
    const QORPathElement_var robot = PathOf(kRobot1Path);
    const QORPathElement_var shape = PathOf(kConveyorShapePath);
    {
      OwnedSelections empty;
      EXPECT_EQ(c.fromPaths({}, *key_.get(), empty.items), E_FAIL);
      EXPECT_TRUE(empty.items.empty());
    }
    {
      // The reset also puts the count of conversion calls back to zero, which the call counts
      // checked in the later blocks rely on.
      OvnTestHooks::Reset();
      OwnedSelections both;
      EXPECT_EQ(c.fromPaths({robot.get(), shape.get()}, *key_.get(), both.items), S_OK);
      ASSERT_EQ(both.items.size(), 2u);
      EXPECT_EQ(IdsOf(*both.items[1]), (std::vector<std::string>{kPlant, kConveyor1, kConveyorRep}));
    }
    {
      // The first path yields S_FALSE: it is kept, and the second is never converted.
      OvnTestHooks::Reset();
      // S_FALSE passes a SUCCEEDED test, so this case tells a list that compares with S_OK from
      // one that only looks for failures.
      OvnTestHooks::SetSelectionConversionResult(S_FALSE);
      OwnedSelections first;
      EXPECT_EQ(c.fromPaths({robot.get(), shape.get()}, *key_.get(), first.items), S_FALSE);
      EXPECT_EQ(first.items.size(), 1u);
      EXPECT_EQ(OvnTestHooks::GetSelectionConversionCalls(), 1);
    }
    {
      // A path the platform cannot write (null) stops the list with its failure.
      OvnTestHooks::Reset();
      OwnedSelections partial;
      // Inside a list a null path is passed on to the platform and returns E_INVALIDARG, while the
      // single conversion refuses null with E_FAIL.
      EXPECT_EQ(c.fromPaths({robot.get(), nullptr, shape.get()}, *key_.get(), partial.items), E_INVALIDARG);
      EXPECT_EQ(partial.items.size(), 1u);
      // The robot and the null entry were tried, the shape was not. The selection made before the
      // stop stays in the list and is still the caller's to delete.
      EXPECT_EQ(OvnTestHooks::GetSelectionConversionCalls(), 2);
    }
  }
}

TEST_F(OrrinEngSelections, ListOfSelectionsOrsTheCodesAndAppendsNothingAfterAFailure) {
  for (const Conversions& c : kLibraries) {
    SCOPED_TRACE(c.name);
    {
      QORListPtrQORPathElement paths;
      EXPECT_EQ(c.toPaths({}, paths), S_OK);
      EXPECT_EQ(paths.Size(), 0);
    }
    const std::unique_ptr<OvnSelectionObject> robot = Selection(kRobot1Path);
    const std::unique_ptr<OvnSelectionObject> shape = Selection(kConveyorShapePath);
    OvnSelectionObject* raw = nullptr;
    ASSERT_EQ(OvnSelectionObject::GetDefaultValue(raw), S_OK);
    const std::unique_ptr<OvnSelectionObject> nothing(raw);  // designates nothing: its query fails
    {
      QORListPtrQORPathElement paths;
      EXPECT_EQ(c.toPaths({robot.get(), nullptr, shape.get()}, paths), S_OK);  // null entries are skipped
      ASSERT_EQ(paths.Size(), 2);
      // The list counts from 1, so paths[2] is the conveyor's shape: the null entry between the
      // two left no gap.
      EXPECT_EQ(paths[2]->GetSize(), 3);
    }
    {
      QORListPtrQORPathElement paths;
      EXPECT_EQ(c.toPaths({robot.get(), nothing.get(), shape.get()}, paths), E_FAIL);  // S_OK | E_FAIL | S_OK
      // S_OK is zero, so ORing it with E_FAIL leaves E_FAIL. The shape after the failing entry
      // could be converted but is not appended, so the output holds just the part before the first
      // failure.
      ASSERT_EQ(paths.Size(), 1);
      EXPECT_EQ(ElementsOf(paths[1]), ElementsOf(PathOf(kRobot1Path).get()));
    }
  }
}

// The occurrence that a move acts on: Cell.1 is flexible, so Robot.1 under it
// can be repositioned; Robot.2 is marked as impossible to reposition, and
// nothing else can be.
TEST_F(OrrinEngSelections, MovableOccurrenceWalk) {
  struct Row {
    const char* name;
    std::vector<const char*> path;
    std::vector<const char*> context;
    HRESULT expected;
    const char* movable;  // the id of the occurrence found; null: left unchanged
  };
  // The expected values follow a walk from the leaf upwards. The first repositionable occurrence
  // wins; if the context's leaf is met first, the element right below it is taken. For Robot.2
  // with the plant as context, neither Robot.2 nor Cell.1 is repositionable, the plant is met, and
  // Cell.1 is the answer. With Cell.1 as context the same path gives Robot.2. A walk that never
  // meets the context, or has nothing below it, fails.
  const Row rows[] = {
      {"repositionable leaf, context the same path", kRobot1Path, kRobot1Path, S_OK, kRobot1},
      {"a shape moves with its occurrence", {kPlant, kCell1, kRobot1, kRobotRep}, {kPlant}, S_OK, kRobot1},
      {"nearest repositionable occurrence above",
       {kPlant, kCell1, kRobot1, kGripper1},
       {kPlant},
       S_OK,
       kRobot1},
      {"the element below the context", {kPlant, kCell1, kRobot2}, {kPlant}, S_OK, kCell1},
      {"the context right above", {kPlant, kCell1, kRobot2}, {kPlant, kCell1}, S_OK, kRobot2},
      {"context never met", {kPlant, kConveyor1}, {kPlant, kCell1}, E_FAIL, nullptr},
      {"the root alone", {kPlant}, {kPlant}, E_FAIL, nullptr},
      {"no occurrence in the path", {kConveyorShape}, {kPlant}, E_FAIL, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QORPathElement_var path = PathOf(row.path);
    const QORPathElement_var context = PathOf(row.context);
    ASSERT_TRUE(path && context);
    QORBaseUnknown_var sentinel;
    sentinel.attach(new QORBaseUnknown());
    // Starting from a real object rather than null lets the failing rows show that the output was
    // left alone.
    QORBaseUnknown_var movable = sentinel;
    EXPECT_EQ(OrrinEngSelectionServices::GetMovableOccurrence(path.get(), context.get(), movable),
              row.expected);
    if (!row.movable) {
      EXPECT_EQ(movable.get(), sentinel.get());
      continue;
    }
    const QORIObjectIdentity_var identity(movable.get());
    ASSERT_TRUE(identity);
    QORUnicodeString id;
    ASSERT_EQ(identity->GetObjectId(id), S_OK);
    EXPECT_EQ(id.str(), row.movable);
    // For the row that starts at a shape this matters most: the result has to be the occurrence,
    // not the representation occurrence that was selected.
    EXPECT_TRUE(QORIPLMNavOccurrence_var(movable.get()));
  }
}

TEST_F(OrrinEngSelections, MovableOccurrenceNeedsAPathAndAContext) {
  const QORPathElement_var path = PathOf(kRobot1Path);
  QORPathElement_var empty;
  empty.attach(new QORPathElement());
  QORBaseUnknown_var movable;
  EXPECT_EQ(OrrinEngSelectionServices::GetMovableOccurrence(nullptr, path.get(), movable), E_FAIL);
  EXPECT_EQ(OrrinEngSelectionServices::GetMovableOccurrence(path.get(), nullptr, movable), E_FAIL);
  EXPECT_EQ(OrrinEngSelectionServices::GetMovableOccurrence(empty.get(), path.get(), movable), E_FAIL);
  // Robot.2 is not repositionable, so the context's leaf is needed: an empty context has none.
  const QORPathElement_var robot2 = PathOf({kPlant, kCell1, kRobot2});
  EXPECT_EQ(OrrinEngSelectionServices::GetMovableOccurrence(robot2.get(), empty.get(), movable), E_FAIL);
  // One check after the four calls is enough, since a result written by one of them would still be
  // here.
  EXPECT_FALSE(movable);
}

TEST_F(OrrinEngSelections, RepositionableMeansAValueOfOne) {
  const QORPathElement_var path = PathOf({kPlant, kCell1, kRobot1, kGripper1});
  ASSERT_TRUE(path);
  QORBaseUnknown_var plain;
  // This object carries no repositionable value at all, which has to read as false and not as an
  // error.
  plain.attach(new QORBaseUnknown());
  struct Row {
    const char* name;
    QORBaseUnknown_var object;
    bool expected;
  };
  // Two things decide: the father must be flexible and the instance itself not marked. Robot.1 and
  // Robot.2 share the flexible cell, yet the stored mark turns Robot.2 to false. The gripper is
  // false although the robot above it can move, because only the direct father counts.
  const Row rows[] = {
      {"null", nullptr, false},
      {"without the value", plain, false},
      {"the root", path->GetElement(1), false},
      {"the cell, under the rigid plant", path->GetElement(2), false},
      {"under the flexible cell", path->GetElement(3), true},
      {"under a rigid robot", path->GetElement(4), false},
      {"under the flexible cell but marked", PathOf({kPlant, kCell1, kRobot2})->GetElement(3), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(OrrinEngSelectionServices::isRepositionable(row.object), row.expected);
  }
}

}  // namespace
}  // namespace orrinengloadtest
