// The point-on-support handle: its support object (with the support's
// selection path in the session's 3D view), its values and its results.
#include "LumoCSGenUXLengthSemanticsResults.h"
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXPointOnSupportManipulator.h"
#include "LumoCSGenUXRatioSemanticsResults.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OvnSelectionObject.h"
#include "OvnViewTreeKey.h"
#include "QORIObjectIdentity.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QORSession.h"

namespace {

using lumotest::ordered_json;
using Support = LumoCSGenUXPointOnSupportManipulator;
using lumotest::Types;
// SetUp creates the session under this name and TearDown deletes it by the same name.
constexpr const char* kSessionName = "LumoPointOnSupportSession";

// An object of a path with an id, as PLM components have; an empty id cannot
// be given.
class Identified : public QORIObjectIdentity {
 public:
  // An empty id can be constructed, but GetObjectId then fails and leaves its argument as it was.
  // MakePath({"root", ""}) uses this to build a path whose last object cannot be named.
  explicit Identified(const char* id) : id_(id) {}
  HRESULT GetObjectId(QORUnicodeString& id) override {
    if (id_.IsEmpty()) return E_FAIL;
    id = id_;
    return S_OK;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIObjectIdentity ? this : QORIObjectIdentity::QueryOwnInterface(iid);
  }

 private:
  QORUnicodeString id_;
};

// Builds a path from the root down, one object for each id in the order given. An empty list gives
// a valid path with no elements, which is not the same as a null path.
QORPathElement_var MakePath(std::initializer_list<const char*> ids) {
  QORPathElement_var path;
  path.attach(new QORPathElement);
  for (const char* id : ids) {
    auto* object = new Identified(id);
    EXPECT_EQ(path->AddChildElement(object), S_OK);
    // Drops the reference that came with new, so the path's own reference is what keeps the object
    // alive from here on.
    object->Release();
  }
  return path;
}

// Reads the current count by raising it and returning what Release reports, which leaves the count
// as it was. The object must not be null.
ULONG Refs(QORBaseUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(LumoCSGenUXPointOnSupportManipulator, FreshHandleWithoutSession) {
  // A precondition of the expected text, as an open session could let the handle look for a scene.
  // Tests that create a session must therefore delete it again.
  ASSERT_EQ(QORSession::GetPtrSession(), nullptr);
  Support m;
  EXPECT_EQ(m.GetName(), QORUnicodeString("LumoCSGenUXPointOnSupportManipulator"));
  // The whole text is compared, so key order and number format count too: orientation is a
  // boolean, withOrigin a number, and a support that is no plane has an empty refPlane.
  EXPECT_EQ(
      lumotest::SerializeText(m),
      R"({"parentName":"","dataType":"","manipDataNames":[],"relatedDataNames":[],"isHidden":false,)"
      R"("support":{"meshPoints":[],"isAPlane":false,"orientation":false,"withOrigin":0,"refPlane":{}},)"
      R"("pointPosition":{"x":0.0,"y":0.0,"z":0.0},"isos":[],"dataNamesForIsos":[],)"
      R"("dataValue":[],"value":[]})");
}

TEST(LumoCSGenUXPointOnSupportManipulator, PlaneSupport) {
  Support m;
  m.SetDataType(Types.Length);
  m.SetSupportType(Support::PlaneSupport);
  // Only an origin and a normal are given. For the normal (0, 0, 1) the plane supplies the
  // directions (1, 0, 0) and (0, 1, 0), which are written beside them.
  m.SetMathPlane(QORMathPlane(QORMathPoint(0, 0, 5), QORMathVector(0, 0, 1)));
  m.SetOrientation(1);
  m.SetIsos({"U", "V"});
  // One call fills two keys: the same pair is expected under dataValue and under value.
  m.SetValue({0.25, 0.75});
  EXPECT_EQ(
      lumotest::SerializeText(m),
      R"({"parentName":"","dataType":"Length","manipDataNames":[],"relatedDataNames":[],"isHidden":false,)"
      R"("support":{"meshPoints":[],"isAPlane":true,"orientation":true,"withOrigin":0,)"
      R"("refPlane":{"origin":{"x":0.0,"y":0.0,"z":5.0},"normal":{"x":0.0,"y":0.0,"z":1.0},)"
      R"("firstDirection":{"x":1.0,"y":0.0,"z":0.0},"secondDirection":{"x":0.0,"y":1.0,"z":0.0}}},)"
      R"("pointPosition":{"x":0.0,"y":0.0,"z":0.0},"isos":["U","V"],"dataNamesForIsos":[],)"
      R"("dataValue":[0.25,0.75],"value":[0.25,0.75]})");
}

TEST(LumoCSGenUXPointOnSupportManipulator, MeshSupportWithOrigin) {
  struct Case {
    // Not a bool, so that the third case can pass 2 and show that a nonzero flag other than 1 is
    // still written as 1.
    unsigned char withOrigin;
    Support::SupportTypes type;
    const char* support;
  };
  const Case cases[] = {
      {1, Support::MeshSupport,
       R"({"meshPoints":[{"x":1.0,"y":2.0,"z":3.0},{"x":4.0,"y":5.0,"z":6.5}],"isAPlane":false,)"
       R"("orientation":false,"withOrigin":1,"origin":{"x":-1.0,"y":0.0,"z":2.0},"refPlane":{}})"},
      {0, Support::MeshSupport,
       R"({"meshPoints":[{"x":1.0,"y":2.0,"z":3.0},{"x":4.0,"y":5.0,"z":6.5}],"isAPlane":false,)"
       R"("orientation":false,"withOrigin":0,"refPlane":{}})"},
      // A type that is no plane passes through and writes no plane.
      {2, static_cast<Support::SupportTypes>(7),
       R"({"meshPoints":[{"x":1.0,"y":2.0,"z":3.0},{"x":4.0,"y":5.0,"z":6.5}],"isAPlane":false,)"
       R"("orientation":false,"withOrigin":1,"origin":{"x":-1.0,"y":0.0,"z":2.0},"refPlane":{}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.support);
    Support m;
    m.SetDataType(Types.Ratio);
    m.SetSupportType(c.type);
    m.SetSupportPoints({QORMathPoint(1, 2, 3), QORMathPoint(4, 5, 6.5)});
    // Set in each case, including the one with withOrigin 0, where the support has no "origin"
    // key. The flag decides whether the origin is written, not whether one was set.
    m.SetOrigin(QORMathPoint(-1, 0, 2));
    m.WithOrigin(c.withOrigin);
    m.SetPointPosition(QORMathPoint(1, 1, 1));
    m.SetDataNamesForIsos({"Ratio1"});
    const ordered_json json = lumotest::SerializeJSON(m);
    // Compared as text and not as parsed JSON, so the place of "origin" between withOrigin and
    // refPlane is checked as well.
    EXPECT_EQ(json["support"].dump(), c.support);
    EXPECT_EQ(json["pointPosition"], (ordered_json{{"x", 1.0}, {"y", 1.0}, {"z", 1.0}}));
    EXPECT_EQ(json["dataNamesForIsos"], (ordered_json{"Ratio1"}));
    EXPECT_EQ(lumotest::Keys(json), lumotest::WithBaseKeys({"support", "pointPosition", "isos",
                                                            "dataNamesForIsos", "dataValue", "value"}));
  }
}

TEST(LumoCSGenUXPointOnSupportManipulator, HoldsOneReferenceOnItsSupport) {
  QORPathElement_var first = MakePath({"a"});
  QORPathElement_var second = MakePath({"b"});
  // Read from the first path but used for both, which holds because MakePath builds them in the
  // same way.
  const ULONG base = Refs(first.get());
  {
    Support m;
    EXPECT_EQ(m.SetSupportReference(first.get()), S_OK);
    EXPECT_EQ(Refs(first.get()), base + 1);
    // Setting the same path again must leave the count at base + 1: the handle may neither add a
    // second reference nor lose the one it has.
    EXPECT_EQ(m.SetSupportReference(first.get()), S_OK);
    EXPECT_EQ(Refs(first.get()), base + 1);
    // Replacing the support moves the reference: the first path falls back to base and the second
    // rises to base + 1.
    EXPECT_EQ(m.SetSupportReference(second.get()), S_OK);
    EXPECT_EQ(Refs(first.get()), base);
    EXPECT_EQ(Refs(second.get()), base + 1);

    // The result holds the bare pointer, with no reference of its own.
    m.SetDataType(Types.Length);
    const auto results = std::dynamic_pointer_cast<LumoCSGenUXLengthSemanticsResults>(m.GetResults());
    ASSERT_TRUE(results);
    // Since the result adds no reference, its pointer is good only while something else, here
    // second or the handle, keeps the path alive.
    EXPECT_EQ(results->supportReference, second.get());
    EXPECT_EQ(Refs(second.get()), base + 1);

    EXPECT_EQ(m.SetSupportReference(nullptr), S_OK);
    EXPECT_EQ(Refs(second.get()), base);
    // Left set on purpose, so that the handle's destructor has a reference to give back; the check
    // after the block sees whether it did.
    m.SetSupportReference(first.get());
  }
  EXPECT_EQ(Refs(first.get()), base);
}

TEST(LumoCSGenUXPointOnSupportManipulator, ResultsByDataType) {
  QORPathElement_var path = MakePath({"face"});
  // Both types go through the same setters, so the two result classes must carry the same values
  // and differ only in class and in dataType.
  for (const QORUnicodeString& type : {Types.Length, Types.Ratio}) {
    SCOPED_TRACE(type.str());
    Support m;
    m.SetDataType(type);
    m.SetOperatorName("Point.1");
    m.AddManipulatedInputNames(std::vector<QORUnicodeString>{"U", "V"});
    m.AddRelatedInputNames("Support");
    m.SetIsHidden(1);
    m.SetSupportReference(path.get());
    m.SetSupportPoints({QORMathPoint(1, 0, 0)});
    m.SetOrientation(1);
    m.SetOrigin(QORMathPoint(0, 0, 1));
    m.WithOrigin(1);
    const QORMathPlane plane(QORMathPoint(0, 0, 5), QORMathVector(0, 1, 0));
    m.SetMathPlane(plane);
    m.SetSupportType(Support::PlaneSupport);
    m.SetPointPosition(QORMathPoint(2, 3, 4));
    m.SetValue({0.25, 0.75});
    m.SetIsos({"U", "V"});
    m.SetDataNamesForIsos({"DU", "DV"});

    const std::shared_ptr<LumoCSGenUXBaseSemanticsResults> base = m.GetResults();
    ASSERT_TRUE(base);
    // The two result classes share their fields, not a base: check either.
    auto check = [&](const auto& r) {
      EXPECT_EQ(r.supportReference, path.get());
      EXPECT_EQ(r.supportPoints, std::vector<QORMathPoint>{QORMathPoint(1, 0, 0)});
      EXPECT_TRUE(r.orientation);
      EXPECT_TRUE(r.withOrigin);
      EXPECT_EQ(r.origin, QORMathPoint(0, 0, 1));
      EXPECT_EQ(r.plane.GetOrigin(), plane.GetOrigin());
      EXPECT_EQ(r.plane.GetNormal(), plane.GetNormal());
      // The result holds the support type as a number, and PlaneSupport is expected to arrive as
      // 1.
      EXPECT_EQ(r.supportType, 1);
      EXPECT_EQ(r.pointPosition, QORMathPoint(2, 3, 4));
      EXPECT_EQ(r.isos, (std::vector<std::string>{"U", "V"}));
      EXPECT_EQ(r.dataNamesForIsos, (std::vector<std::string>{"DU", "DV"}));
      EXPECT_EQ(r.dataValue, (std::vector<double>{0.25, 0.75}));
      EXPECT_EQ(r.value, (std::vector<double>{0.25, 0.75}));
      // No setter above gives a direction, yet the result is expected to carry (1, 0, 0).
      EXPECT_EQ(r.direction, QORMathDirection(1, 0, 0));
      EXPECT_EQ(r.operatorName, "Point.1");
      EXPECT_EQ(r.manipulatedInputNames, (std::vector<std::string>{"U", "V"}));
      EXPECT_EQ(r.relatedInputNames, std::vector<std::string>{"Support"});
      EXPECT_TRUE(r.isHidden);
    };
    if (type == Types.Length) {
      const auto* r = dynamic_cast<LumoCSGenUXLengthSemanticsResults*>(base.get());
      ASSERT_NE(r, nullptr);
      // The result spells its type in lower case, whereas the handle's own JSON writes "Length".
      EXPECT_EQ(r->dataType, "length");
      check(*r);
    } else {
      // Checked first, so that a ratio handle answering with the length class fails here and not
      // in the field checks.
      ASSERT_EQ(dynamic_cast<LumoCSGenUXLengthSemanticsResults*>(base.get()), nullptr);
      const auto* r = dynamic_cast<LumoCSGenUXRatioSemanticsResults*>(base.get());
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->dataType, "ratio");
      check(*r);
    }
  }
}

// GetResults returns a null pointer for these types, the empty one included, so callers have to
// test the result before using it.
TEST(LumoCSGenUXPointOnSupportManipulator, OtherDataTypesGiveNoResult) {
  for (const QORUnicodeString& type : {Types.Radius, Types.Angle, QORUnicodeString()}) {
    SCOPED_TRACE(type.str());
    Support m;
    m.SetDataType(type);
    EXPECT_EQ(m.GetResults(), nullptr);
  }
}

// A modelling session whose manager holds a scene: the 3D view tree key.
class LumoCSGenUXPointOnSupportSession : public ::testing::Test {
 protected:
  // The order matters: the manager is fetched once the session exists, and the scene needs the
  // manager. The fixture keeps the reference it got from new, next to whatever the manager holds.
  void SetUp() override {
    QORSession* session = nullptr;
    ASSERT_EQ(QORSession::CreateSession(kSessionName, session), S_OK);
    ASSERT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()), S_OK);
    ASSERT_TRUE(manager);
    scene = new OvnViewTreeKey;
    ASSERT_EQ(manager->SetScene(scene), S_OK);
  }
  // Runs even when an ASSERT stopped SetUp halfway, hence the tests for null. The scene is let go
  // by the manager, then the manager and the session go, and the fixture's own reference is
  // dropped last.
  void TearDown() override {
    if (manager) manager->ReleaseScene();
    manager.reset();
    QORSession::DeleteSession(kSessionName);
    if (scene) {
      // This must be the last reference. A count above 0 means that a handle, the manager or the
      // session still holds the view's key.
      EXPECT_EQ(scene->Release(), 0u);
    }
  }
  // The support object the handle writes for path.
  ordered_json SupportFor(QORPathElement* path, const Ovn::Parameters& parameters = {}) {
    // The handle lives only for this call, so its reference on path is gone when the function
    // returns. A null path is allowed and stands for a handle without support.
    Support m;
    m.SetSupportReference(path);
    return lumotest::SerializeJSON(m, parameters)["support"];
  }

  OrrinISessionServerManager_var manager;
  OvnViewTreeKey* scene = nullptr;
};

TEST_F(LumoCSGenUXPointOnSupportSession, TheSupportIsNamedByItsSelectionPath) {
  QORPathElement_var path = MakePath({"root", "part", "face"});
  Ovn::Parameters parameters;
  parameters.WriteString("Modeler", "M");
  // Uses the very key that the selection is written with, so a handle that wrote into the caller's
  // set would change this value and the comparison with before would fail.
  parameters.WriteString("treeKey", "the caller's own");
  const std::string before = parameters.ToJSON();
  const ULONG sceneRefs = scene->GetRefCount();
  const ULONG pathRefs = Refs(path.get());

  Support m;
  m.SetSupportReference(path.get());
  const std::string text = lumotest::SerializeText(m, parameters);
  // The ids are joined from the root with slashes, giving "root/part/face", and the tree key is
  // the scene's own id, not the caller's value. The reference comes first in the support, ahead of
  // meshPoints.
  EXPECT_NE(text.find(R"("support":{"refPathElement":{"treeKey":")" + scene->GetKeyId().str() +
                      R"(","idPath":"root/part/face"},"meshPoints":[],)"),
            std::string::npos)
      << text;
  // Nothing is kept: the caller's set, the view's key and the path are as before.
  EXPECT_EQ(parameters.ToJSON(), before);
  EXPECT_TRUE(parameters.GetPublishedErrors().empty());
  EXPECT_EQ(scene->GetRefCount(), sceneRefs);
  // The one extra reference is that of m, which is still alive here; writing the text must not add
  // another.
  EXPECT_EQ(Refs(path.get()), pathRefs + 1);
}

TEST_F(LumoCSGenUXPointOnSupportSession, WithoutSelectionTheReferenceIsLeftOut) {
  struct Case {
    const char* what;
    QORPathElement_var path;
  };
  // In the last case the root has an id but its child does not. The reference is then left out as
  // a whole, not shortened to "root".
  const Case cases[] = {
      {"no support reference", QORPathElement_var()},
      {"empty path", MakePath({})},
      {"object without id", MakePath({"root", ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ordered_json support = SupportFor(c.path.get());
    EXPECT_FALSE(support.contains("refPathElement"));
    EXPECT_EQ(lumotest::Keys(support),
              (std::vector<std::string>{"meshPoints", "isAPlane", "orientation", "withOrigin", "refPlane"}));
  }
}

TEST_F(LumoCSGenUXPointOnSupportSession, WithoutSceneTheReferenceIsLeftOut) {
  // The session and its manager stay, so only the scene is lacking. TearDown releases the scene a
  // second time and does not look at the result.
  ASSERT_EQ(manager->ReleaseScene(), S_OK);
  QORPathElement_var path = MakePath({"root"});
  EXPECT_FALSE(SupportFor(path.get()).contains("refPathElement"));
}

TEST_F(LumoCSGenUXPointOnSupportSession, WithoutSelectionWriterTheReferenceIsLeftOut) {
  QORPathElement_var path = MakePath({"root"});
  QORListPtrOvnSelectionObject made;
  ASSERT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path.get(), *scene, made), S_OK);
  // The list counts from 1, so with a size of 1 the only element is made[1]. The check is fatal
  // because that element is read next.
  ASSERT_EQ(made.Size(), 1);
  const std::type_info& type = typeid(*made[1]);
  // Both functions are fetched before the change: the writer to put it back afterwards, the reader
  // so that registering again does not lose it.
  const Ovn::SerializeFunction serialize =
      Ovn::Parameters::GetSerializeFunction(OvnSelectionObject::_Type, type);
  ASSERT_NE(serialize, nullptr);
  Ovn::Parameters probe;
  const Ovn::UnserializeFunction unserialize =
      Ovn::Parameters::GetUnserializeFunction(probe, OvnSelectionObject::_Type, type);
  // Registering a null writer for this type takes away the means to write a selection, while the
  // path, the scene and the selection object all remain good.
  ASSERT_EQ(
      SUCCEEDED(Ovn::Parameters::RegisterSerializer(OvnSelectionObject::_Type, type, nullptr, unserialize)),
      true);

  Ovn::Parameters parameters;
  const ordered_json support = SupportFor(path.get(), parameters);
  // The registration is shared by the whole process, so the writer is restored right after the one
  // call that needs it gone, before any check is made.
  Ovn::Parameters::RegisterSerializer(OvnSelectionObject::_Type, type, serialize, unserialize);
  EXPECT_FALSE(support.contains("refPathElement"));
  // Losing the reference must not cost the rest: the support's other keys are still written.
  EXPECT_TRUE(support.contains("meshPoints"));
  // The error goes to the handle's own copy of the set, not to the caller's.
  EXPECT_TRUE(parameters.GetPublishedErrors().empty());
}

}  // namespace
