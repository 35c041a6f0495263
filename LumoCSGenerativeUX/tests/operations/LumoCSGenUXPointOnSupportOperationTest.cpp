// The point-on-support command through the host's loader, on supports that
// OpenCASCADE builds: a polyline of lengths 6 and 4, a closed square and a
// 4 x 2 planar face. The test modeler ("LumoPosModeler") gives the support
// body of every selection; any other late type gives no loader.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <cmath>
#include <functional>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <limits>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "OvnSelectionObject.h"
#include "QORDictionary.h"
#include "QORGeometryOCCT.h"
#include "QORPathElement.h"

namespace {

constexpr const char* kFramework = "LumoPointOnSupportTests";
constexpr const char* kCommand = "LumoCSGenUXPointOnSupportOperation";

// The body the modeler gives for the support.
QORBody_var supportBody;

// Gives the same global body for whatever selection it receives, so a test sets the geometry and
// need not care about the path. Lookup by UUID is left unimplemented, as these tests work from
// supports.
class SupportLoader : public LumoICSGenUXModelObjectLoader {
 public:
  HRESULT GetObjectFromUUID(Ovn::Parameters&, const QORUnicodeString&, QORBaseUnknown*& object) override {
    object = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetBodyFromSupport(QORBaseUnknown* support, QORBody_var& body) override {
    // A null supportBody makes the lookup fail, which is how a test plays a modeler that finds no
    // body.
    if (!support || !supportBody) return E_FAIL;
    body = supportBody;
    return S_OK;
  }
};

// Exists only so that the resolved path has an element to hold.
class Element : public QORBaseUnknown {};

// Every id path designates a path of one element.
HRESULT Resolve(const std::vector<QORUnicodeString>&, const QORUnicodeString&, QORPathElement*& path) {
  // The path is created here and handed to the caller through the out parameter.
  path = new QORPathElement;
  QORBaseUnknown* element = new Element;
  path->AddChildElement(element);
  // Drops the reference that came with new, so that the element is left to the path.
  element->Release();
  return S_OK;
}

// A point travels as a nested parameter set that holds one array, written later under the type
// name "QORMathPoint".
Ovn::Parameters PointSet(double x, double y, double z) {
  Ovn::Parameters point;
  EXPECT_EQ(point.WriteDoubleArray("coordinates", {x, y, z}), S_OK);
  return point;
}

// The fields start as a plain measure of a length along a curve, forwards and without origin, so a
// test sets only what differs. Write turns them into the parameters that the command reads.
struct Request {
  const char* modeler = "LumoPosModeler";
  bool withSupport = true;
  int orientation = 1;  // 1 true, -1 false, 0 absent
  const char* mode = "length";
  // When true, values are computed from position; when false, the point is placed from current.
  bool measure = true;
  std::vector<double> position{0, 0, 0};
  // The values to place at: one for a curve, two for a surface.
  std::vector<double> current;
  // The order of a surface's two values. Left empty, the tests get u first and then v.
  std::vector<QORUnicodeString> isos;
  // Null means no origin. The vector is not owned: it needs three numbers and has to outlive the
  // call to Write.
  const std::vector<double>* origin = nullptr;

  Ovn::Parameters Write() const {
    Ovn::Parameters in;
    EXPECT_EQ(in.WriteString("modeler", modeler), S_OK);
    if (withSupport) {
      Ovn::Parameters support;
      // Any text would do for the path, since Resolve ignores it.
      support.WriteString("idPath", "Root/Curve");
      support.WriteString("treeKey", "tree-3D");
      EXPECT_EQ(in.WriteObjectPrivate("support", OvnSelectionObject::_Type, support), S_OK);
    }
    // With 0 the key is left out altogether, which differs from writing false: a curve is then
    // refused instead of being followed backwards.
    if (orientation != 0) in.WriteBool("supportOrientation", orientation == 1);
    // Written in both cases, so the request states the absence of an origin too.
    in.WriteBool("withSupportOrigin", origin != nullptr);
    if (origin) {
      EXPECT_EQ(in.WriteObjectPrivate("supportOrigin", "QORMathPoint",
                                      PointSet((*origin)[0], (*origin)[1], (*origin)[2])),
                S_OK);
    }
    in.WriteString("computationMode", mode);
    in.WriteBool("mustComputeValues", measure);
    EXPECT_EQ(in.WriteObjectPrivate("pointPosition", "QORMathPoint",
                                    PointSet(position[0], position[1], position[2])),
              S_OK);
    in.WriteStringArray("isos", isos);
    in.WriteDoubleArray("currentValues", current);
    return in;
  }
};

// Run writes the request, runs the command and reads back its three outputs. Two pieces of global
// state surround it, the path resolver and supportBody; both are put back after each test.
class LumoCSGenUXPointOnSupportOperationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(QORRegisterExtension<SupportLoader>("LumoPosLoader", QORExtensionKind::Code, "LumoPosModeler",
                                                  IID_LumoICSGenUXModelObjectLoader, kFramework),
              S_OK);
  }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  void SetUp() override {
    std::string error;
    library_ = loader_.Load("LumoCSGenUXOperations", error);
    ASSERT_NE(library_, nullptr) << error;
    // The resolver is global to the process, so the previous one is kept for TearDown to restore.
    previous_ = OvnSelectionObject::SetPathResolver(&Resolve);
  }
  void TearDown() override {
    OvnSelectionObject::SetPathResolver(previous_);
    // The body was made with this fixture's factory, so the global must let go of it before the
    // factory is destroyed with the fixture.
    supportBody = nullptr;
  }

  void UseSupport(const TopoDS_Shape& shape) { supportBody = QORMakeBody(factory_.get(), shape); }
  void UsePolyline() {
    // The curve is 10 long with its corner at 6, so a length of 8 lies at (6, 2, 0) and so does a
    // ratio of 0.8.
    UseSupport(BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(6, 0, 0), gp_Pnt(6, 4, 0)).Wire());
  }
  void UseFace() {
    // The plane's X direction is the world's, so u runs along x from 0 to 4 and v along y from 0
    // to 2. Ratios of 0.25 and 0.75 designate (1, 1.5, 0).
    UseSupport(
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(0, 0, 0), gp::DZ(), gp::DX())), 0, 4, 0, 2).Face());
  }

  // Keeps the input next to the outputs, because the command publishes its errors on the input.
  struct Answer {
    HRESULT hr = E_UNEXPECTED;
    std::vector<double> values;
    std::vector<double> point;
    bool mustUpdate = false;
    Ovn::Parameters in;
  };
  Answer Run(const Request& request) {
    Answer answer;
    // The set given to the command has to be this very one, or a test would look for the errors on
    // another.
    answer.in = request.Write();
    BrelCommand op = library_->CreateCommand(node_, kCommand, 1);
    EXPECT_TRUE(op);
    if (!op) return answer;
    const BrelResult result = op->OnCommand(answer.in, channel_);
    answer.hr = result.hr;
    // These reads also run for refused requests, so the tests require all three outputs even on
    // failure: the values as an empty array and the point at zero.
    EXPECT_EQ(result.output.ReadDoubleArray("values", answer.values), S_OK) << result.output.ToJSON();
    Ovn::Parameters point = result.output.CreateEmptyParameters();
    EXPECT_EQ(result.output.ReadParameters("pointPosition", "QORMathPoint", point), S_OK);
    EXPECT_EQ(point.ReadDoubleArray("coordinates", answer.point), S_OK);
    EXPECT_EQ(result.output.ReadBool("mustUpdateValues", answer.mustUpdate), S_OK);
    return answer;
  }

  QORGeoFactory_var factory_ = QORGeoFactory::Create(0.001);
  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  // The resolver that was in place before the test.
  OvnSelectionObject::PathResolver previous_ = nullptr;
  Ovn::Node node_{"LumoPosNode"};
  Ovn::Channel channel_;
};

// Lets a row of a table state its request in place, as the changes to a default one. The function
// runs before With returns, so capturing locals by reference is fine.
Request With(const std::function<void(Request&)>& set) {
  Request request;
  set(request);
  return request;
}

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
  // The sizes come first, so an empty expectation really demands an empty result. A fatal failure
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
}

TEST_F(LumoCSGenUXPointOnSupportOperationTest, IsAReadOnlyCommandOfTheLibrary) {
  BrelCommand op = library_->CreateCommand(node_, kCommand, 0);
  ASSERT_TRUE(op);
  EXPECT_NE(dynamic_cast<BrelReadOnlyOperation*>(op.get()), nullptr);
}

// In measuring rows the values come from the position projected on the curve. In placing rows the
// given value comes back unchanged and the point is computed from it.
TEST_F(LumoCSGenUXPointOnSupportOperationTest, MeasuresAndPlacesAlongACurve) {
  UsePolyline();
  // The request keeps the address of this vector, so it must live until the rows have run.
  const std::vector<double> origin{1, 0, 0};
  const struct {
    const char* what;
    Request request;
    std::vector<double> values;
    std::vector<double> point;
  } rows[] = {
      {"length from the start",
       With([&](Request& r) {
         // One off the first edge: it projects to (3, 0, 0), which is 3 along.
         r.position = std::vector<double>{3, 1, 0};
       }),
       {3},
       {3, 0, 0}},
      {"ratio on the second edge",
       With([&](Request& r) {
         r.mode = "ratio";
         // Drops to (6, 2, 0) on the second edge, 6 + 2 along a curve of 10, hence 0.8.
         r.position = std::vector<double>{6, 2, 5};
       }),
       {0.8},
       {6, 2, 0}},
      {"ratio within a hundredth of the start",
       With([&](Request& r) {
         r.mode = "ratio";
         // 0.05 of 10 is a ratio of 0.005, which is answered as 0. The point is not moved to the
         // start with it and stays at 0.05.
         r.position = std::vector<double>{0.05, 1, 0};
       }),
       {0},
       {0.05, 0, 0}},
      {"length backwards from the end",
       With([&](Request& r) {
         // Backwards, the length counts from the end at (6, 4, 0): 10 - 3 = 7.
         r.orientation = -1;
         r.position = std::vector<double>{3, 0, 0};
       }),
       {7},
       {3, 0, 0}},
      {"length from an origin",
       With([&](Request& r) {
         // Projects to (4, 0, 0), and the origin lies 1 along the curve, so the length between
         // them is 3.
         r.position = std::vector<double>{4, -1, 0};
         r.origin = &origin;
       }),
       {3},
       {4, 0, 0}},
      {"unknown mode measures nothing",
       With([&](Request& r) {
         // The mode decides only about the values: the point is still projected.
         r.mode = "angle";
         r.position = std::vector<double>{3, 1, 0};
       }),
       {},
       {3, 0, 0}},
      {"place by length backwards",
       With([&](Request& r) {
         r.orientation = -1;
         r.measure = false;
         // Two back from the end at (6, 4, 0) is half way up the second edge.
         r.current = std::vector<double>{2};
       }),
       {2},
       {6, 2, 0}},
      {"place by ratio",
       With([&](Request& r) {
         r.mode = "ratio";
         r.measure = false;
         // Half of 10 is 5, still on the first edge, whose end is at 6.
         r.current = std::vector<double>{0.5};
       }),
       {0.5},
       {5, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Answer answer = Run(row.request);
    EXPECT_EQ(answer.hr, S_OK);
    ExpectValues(answer.values, row.values);
    ExpectValues(answer.point, row.point);
    // The flag repeats the request's mustComputeValues, also in the row whose mode measures
    // nothing.
    EXPECT_EQ(answer.mustUpdate, row.request.measure);
  }
}

TEST_F(LumoCSGenUXPointOnSupportOperationTest, ClosedCurveRatioIsOfTheWholeLength) {
  // The last argument closes the polygon with a fourth edge, so the whole length is 8.
  UseSupport(
      BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 2, 0), gp_Pnt(0, 2, 0), true)
          .Wire());
  const Answer answer = Run(With([&](Request& r) {
    r.mode = "ratio";
    // The nearest point is (2, 1, 0): one full edge of 2 plus 1 of the next makes 3 of 8.
    r.position = std::vector<double>{2.5, 1, 0};
  }));
  EXPECT_EQ(answer.hr, S_OK);
  ExpectValues(answer.values, {3.0 / 8.0});
  ExpectValues(answer.point, {2, 1, 0});
}

TEST_F(LumoCSGenUXPointOnSupportOperationTest, CurveOfTwoWiresUsesTheWireNearestThePoint) {
  BRep_Builder builder;
  // The two wires go into one body and do not touch: one runs along y = 0 and is 6 long, the other
  // along y = 5 and is 4 long.
  TopoDS_Compound two;
  builder.MakeCompound(two);
  builder.Add(two, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(6, 0, 0)).Wire());
  builder.Add(two, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 5, 0), gp_Pnt(4, 5, 0)).Wire());
  UseSupport(two);
  const Answer answer = Run(With([&](Request& r) {
    r.mode = "ratio";
    // 6 away from the first wire but only 1 from the second. The ratio is then taken on that wire
    // alone, not on the 10 of both together.
    r.position = std::vector<double>{1, 6, 0};
  }));
  EXPECT_EQ(answer.hr, S_OK);
  ExpectValues(answer.values, {0.25});  // 1 of the second wire's 4
  ExpectValues(answer.point, {1, 5, 0});
}

TEST_F(LumoCSGenUXPointOnSupportOperationTest, CurveWithoutOrientationFails) {
  UsePolyline();
  const Answer answer = Run(With([&](Request& r) {
    // Leaves the key out of the request. On a curve that makes the command fail, with no values
    // and the point at zero.
    r.orientation = 0;
    r.position = std::vector<double>{3, 1, 0};
  }));
  EXPECT_EQ(answer.hr, E_FAIL);
  EXPECT_TRUE(answer.values.empty());
  ExpectValues(answer.point, {0, 0, 0});
}

// The values follow the order of isos both when they are read and when they are answered. Unlike
// on a curve, placing on a surface returns no values.
TEST_F(LumoCSGenUXPointOnSupportOperationTest, MeasuresAndPlacesOnASurface) {
  UseFace();
  const std::vector<QORUnicodeString> vFirst{"V", "U"};
  const struct {
    const char* what;
    Request request;
    std::vector<double> values;
    std::vector<double> point;
  } rows[] = {
      {"ratios u then v",
       With([&](Request& r) {
         r.mode = "ratio";
         // The height of 3 is lost in the projection; 1 of 4 and 1.5 of 2 give the two ratios.
         r.position = std::vector<double>{1, 1.5, 3};
       }),
       {0.25, 0.75},
       {1, 1.5, 0}},
      {"ratios v then u",
       With([&](Request& r) {
         r.mode = "ratio";
         r.position = std::vector<double>{1, 1.5, 3};
         // Same point as in the row before, so only the order of the answer may change.
         r.isos = vFirst;
       }),
       {0.75, 0.25},
       {1, 1.5, 0}},
      {"place at ratios",
       With([&](Request& r) {
         // The mode is left at "length" here, and the values are still taken as ratios: 0.5 of 4
         // is 2, and 0.25 of 2 is 0.5.
         r.measure = false;
         r.current = std::vector<double>{0.5, 0.25};
       }),
       {},
       {2, 0.5, 0}},
      {"place at ratios v then u",
       With([&](Request& r) {
         r.measure = false;
         r.current = std::vector<double>{0.5, 0.25};
         // Now the first value is for v: 0.5 of 2 gives y = 1, and 0.25 of 4 gives x = 1.
         r.isos = vFirst;
       }),
       {},
       {1, 1, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Answer answer = Run(row.request);
    EXPECT_EQ(answer.hr, S_OK);
    ExpectValues(answer.values, row.values);
    ExpectValues(answer.point, row.point);
  }
}

// A request that designates no point gets an error on the input, no values
// and no point, on a curve as on a surface.
TEST_F(LumoCSGenUXPointOnSupportOperationTest, RequestsThatDesignateNoPointAreRefusedOnTheInput) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const std::string outOfReach = "Point on support: a point of the request is out of the model's reach";
  const std::string badValues =
      "Point on support: the values are not finite numbers within the model's reach";
  const std::string oneValue = "Point on support: a curve needs one value to place the point";
  const std::string twoValues = "Point on support: a surface needs two values to place the point";
  const std::string ratiosOnly = "Point on support: a surface is measured in ratios only";
  const std::string ratiosOnFace = "Point on support: a surface is placed at ratios from 0 to 1";
  const std::vector<double> farOrigin{1e308, 0, 0};
  // Past the vertex operator's reach, within a double's resolution.
  const std::vector<double> outOfReachOrigin{1e12, 0, 0};
  // The smallest origin that this table expects to be refused, and the one used for placing rather
  // than measuring.
  const std::vector<double> behindOrigin{0, -5e11, 0};
  // Builds a placing request. The vector is a parameter of the lambda and is copied into the
  // request before the lambda returns, so the inner reference does not dangle.
  const auto place = [](const char* mode, std::vector<double> current) {
    return With([&](Request& r) {
      r.mode = mode;
      r.measure = false;
      r.current = current;
    });
  };
  // The counterpart for measuring; it leaves measure at its default of true.
  const auto measure = [](const char* mode, std::vector<double> position) {
    return With([&](Request& r) {
      r.mode = mode;
      r.position = position;
    });
  };
  // Errors are compared as whole texts, so each row proves which check refused the request and not
  // merely that one did.
  const struct {
    const char* what;
    bool onFace;
    Request request;
    std::string error;
  } rows[] = {
      {"one value on a face", true, place("ratio", {0.5}), twoValues},
      {"no value on a face", true, place("ratio", {}), twoValues},
      {"length measured on a face", true, measure("length", {1, 1.5, 3}), ratiosOnly},
      {"an unknown mode measured on a face", true, measure("angle", {1, 1.5, 3}), ratiosOnly},
      {"1e308 on a face", true, place("ratio", {1e308, 0.5}), badValues},
      // The parameter set holds no number that is not finite: such values
      // arrive as none.
      {"not a number on a face", true, place("ratio", {nan, 0.5}), twoValues},
      {"infinite on a face", true, place("ratio", {0.5, inf}), twoValues},
      {"measured on a face from 1e308", true, measure("ratio", {1e308, 0, 0}), outOfReach},
      {"no value on a curve", false, place("length", {}), oneValue},
      {"length 1e308 on a curve", false, place("length", {1e308}), badValues},
      {"ratio 1e308 on a curve", false, place("ratio", {1e308}), badValues},
      {"not a number on a curve", false, place("ratio", {nan}), oneValue},
      {"infinite on a curve", false, place("length", {-inf}), oneValue},
      {"1e300 on a face", true, place("ratio", {0.5, 1e300}), badValues},
      {"ratio 1e305 of a curve's length", false, place("ratio", {1e305}), badValues},
      {"measured on a curve from 1e308", false, measure("length", {1e308, 0, 0}), outOfReach},
      {"measured on a curve from -1e300", false, measure("ratio", {3, -1e300, 0}), outOfReach},
      {"measured from an origin at 1e308", false, With([&](Request& r) {
         // The position is an ordinary one, so the refusal can come only from the origin.
         r.position = std::vector<double>{3, 1, 0};
         r.origin = &farOrigin;
       }),
       outOfReach},
      {"measured from an origin at 1e12", false, With([&](Request& r) {
         r.position = std::vector<double>{3, 1, 0};
         r.origin = &outOfReachOrigin;
       }),
       outOfReach},
      {"placed from an origin at -5e11", false, With([&](Request& r) {
         r.measure = false;
         // A length of 1 is within reach by itself; it is the origin to count from that is
         // refused.
         r.current = std::vector<double>{1};
         r.origin = &behindOrigin;
       }),
       outOfReach},
      {"ratio 1.5 on a face", true, place("ratio", {1.5, 0.5}), ratiosOnFace},
      {"ratio -0.25 on a face", true, place("ratio", {0.5, -0.25}), ratiosOnFace},
      {"ratios 2 and 3 on a face, v first", true, With([&](Request& r) {
         r.mode = "ratio";
         r.measure = false;
         // Both values lie above 1, so the order of isos cannot bring either of them into range.
         r.current = std::vector<double>{2, 3};
         r.isos = {"V", "U"};
       }),
       ratiosOnFace},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.onFace)
      UseFace();
    else
      UsePolyline();
    const Answer answer = Run(row.request);
    EXPECT_EQ(answer.hr, E_FAIL);
    EXPECT_TRUE(answer.values.empty());
    ExpectValues(answer.point, {0, 0, 0});
    // Exactly one error: a request refused by one check must not collect a second message from
    // another.
    ASSERT_EQ(answer.in.GetPublishedErrors().size(), 1u);
    EXPECT_EQ(std::string(answer.in.GetPublishedErrors().front().ConvertToChar()), row.error);
  }

  // Far values that still designate one place are served: a long length
  // ends at the end of an open curve.
  UsePolyline();
  // The curve is only 10 long, so the point stops at its end, while the value comes back as given
  // and not as the 10 really covered.
  const Answer far = Run(place("length", {1e6}));
  EXPECT_EQ(far.hr, S_OK);
  ExpectValues(far.values, {1e6});
  ExpectValues(far.point, {6, 4, 0});
  EXPECT_TRUE(far.in.GetPublishedErrors().empty());
}

TEST_F(LumoCSGenUXPointOnSupportOperationTest, ConeIsMeasuredAndPlacedUpToItsApex) {
  // The side of a cone whose apex is (1, 2, 3), opening upwards to a radius
  // of 2 at a height of 4: its normal is undefined at the apex.
  TopoDS_Shape side;
  // The solid cone also has a flat cap at its rim. Taking the face whose surface is not a plane
  // leaves the side.
  for (TopExp_Explorer faces(BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(1, 2, 3), gp::DZ()), 0, 2, 4).Shape(),
                             TopAbs_FACE);
       faces.More(); faces.Next())
    if (BRep_Tool::Surface(TopoDS::Face(faces.Current()))->DynamicType() != STANDARD_TYPE(Geom_Plane))
      side = faces.Current();
  ASSERT_FALSE(side.IsNull());
  UseSupport(side);
  const double slant = std::sqrt(20.0);  // the length of the side, apex to rim

  // Placed at the apex: the point is there, normal or not.
  for (const double u : {0.0, 0.5}) {
    SCOPED_TRACE(u);
    const Answer placed = Run(With([&](Request& r) {
      r.mode = "ratio";
      r.measure = false;
      // v is 0 at the apex, where all values of u meet, so both rows must give the same point.
      r.current = std::vector<double>{u, 0};
    }));
    EXPECT_EQ(placed.hr, S_OK);
    ExpectValues(placed.point, {1, 2, 3});
  }

  // Measured from points of the axis: beyond the apex the apex is nearest;
  // inside the cone a whole circle is, at 1.6 above the apex and 0.8 from
  // the axis.
  const struct {
    const char* what;
    std::vector<double> position;
    // The distance from the apex along the side, as a part of slant. Inside the cone it is 0.4,
    // since the point on the axis is 2 above the apex and projects to 0.4 of both the height of 4
    // and the radius of 2.
    double vRatio;
    // A world z, not a height above the apex: 3 + 1.6 = 4.6.
    double height;
    double radius;
  } rows[] = {
      {"beyond the apex", {1, 2, -1}, 0, 3, 0},
      {"inside the cone", {1, 2, 5}, std::sqrt(1.6 * 1.6 + 0.8 * 0.8) / slant, 4.6, 0.8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Answer measured = Run(With([&](Request& r) {
      r.mode = "ratio";
      r.position = row.position;
    }));
    EXPECT_EQ(measured.hr, S_OK);
    ASSERT_EQ(measured.values.size(), 2u);
    // From the axis, no direction around the cone is nearer than another, so u is only required to
    // be a ratio.
    EXPECT_GE(measured.values[0], 0);
    EXPECT_LE(measured.values[0], 1);
    EXPECT_NEAR(measured.values[1], row.vRatio, 1e-6);
    ASSERT_EQ(measured.point.size(), 3u);
    EXPECT_NEAR(measured.point[2], row.height, 1e-6);
    // For the same reason the point is checked by its distance from the axis at x = 1, y = 2, not
    // by its x and y.
    EXPECT_NEAR(std::hypot(measured.point[0] - 1, measured.point[1] - 2), row.radius, 1e-6);
  }
}

// These requests succeed with empty values and a point at zero, unlike those that designate no
// point, which fail with an error.
TEST_F(LumoCSGenUXPointOnSupportOperationTest, NothingIsComputedWithoutSupportOrLoader) {
  UsePolyline();
  const struct {
    const char* what;
    Request request;
  } rows[] = {
      {"no support", With([](Request& r) {
         r.withSupport = false;
         r.position = {3, 1, 0};
       })},
      {"a modeler without loader", With([&](Request& r) {
         // No loader is registered for this name, so nothing can turn the support into a body.
         r.modeler = "LumoPosNobody";
         r.position = std::vector<double>{3, 1, 0};
       })},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Answer answer = Run(row.request);
    EXPECT_EQ(answer.hr, S_OK);
    EXPECT_TRUE(answer.values.empty());
    ExpectValues(answer.point, {0, 0, 0});
  }
  // The loader is found this time, but its GetBodyFromSupport returns E_FAIL. The command still
  // answers S_OK.
  supportBody = nullptr;  // the modeler finds no body
  const Answer answer = Run(With([&](Request& r) { r.position = std::vector<double>{3, 1, 0}; }));
  EXPECT_EQ(answer.hr, S_OK);
  EXPECT_TRUE(answer.values.empty());
}

TEST_F(LumoCSGenUXPointOnSupportOperationTest, UnreadableSupportIsReportedOnTheInput) {
  UsePolyline();
  Ovn::Parameters in = With([](Request& r) {
                         // Keeps Write from adding a good support, as the broken one is written
                         // under the same key below.
                         r.withSupport = false;
                         r.position = {3, 1, 0};
                       }).Write();
  Ovn::Parameters broken;
  broken.WriteString("something", "else");
  // The declared type is the right one and only the content is wrong, so the error comes from
  // reading the object and not from a mismatch of types.
  ASSERT_EQ(in.WriteObjectPrivate("support", OvnSelectionObject::_Type, broken), S_OK);
  BrelCommand op = library_->CreateCommand(node_, kCommand, 1);
  ASSERT_TRUE(op);
  const BrelResult result = op->OnCommand(in, channel_);
  // The problem is reported on the input, but the result stays S_OK as for a request without
  // support.
  EXPECT_EQ(result.hr, S_OK);
  // Starts with a value in it, so finding it empty shows that the read replaced the content.
  std::vector<double> values{42};
  EXPECT_EQ(result.output.ReadDoubleArray("values", values), S_OK);
  EXPECT_TRUE(values.empty());
  ASSERT_EQ(in.GetPublishedErrors().size(), 1u);
  EXPECT_EQ(std::string(in.GetPublishedErrors().front().ConvertToChar()),
            "Unserialize Error in Parameters::ReadObject() property <support> type <" +
                std::string(OvnSelectionObject::_Type) + ">");
}

// A face with a hole and a face trimmed to a disc: their parameter boxes
// hold more than the face. Placed in the hole or off the disc there is no
// point of the face; measured above the hole, the face's nearest point is
// on the hole's rim. Both were served at the surface's point, off the face.
TEST_F(LumoCSGenUXPointOnSupportOperationTest, HoledAndTrimmedFacesServeTheirOwnPoints) {
  // Based at the origin with x as its first direction, so u and v are the world's x and y on both
  // faces.
  const gp_Pln plane(gp_Ax3(gp_Pnt(0, 0, 0), gp::DZ(), gp::DX()));
  // The 4 x 2 rectangle with a hole of radius 0.5 at (2, 1).
  BRepBuilderAPI_MakeFace holed(plane, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0),
                                                                  gp_Pnt(4, 2, 0), gp_Pnt(0, 2, 0), true)
                                           .Wire());
  const TopoDS_Wire hole =
      BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2, 1, 0), gp::DZ()), 0.5)).Edge())
          .Wire();
  // The outer rectangle and the circle both run counter-clockwise about z. The wire of a hole has
  // to run against the outer one, hence the reversal.
  holed.Add(TopoDS::Wire(hole.Reversed()));
  ASSERT_TRUE(holed.IsDone());
  // The disc of radius 1 at the origin: its box runs from -1 to 1.
  const TopoDS_Face disc =
      BRepBuilderAPI_MakeFace(
          plane,
          BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 1)).Edge())
              .Wire())
          .Face();
  const std::string noPoint = "Point on support: the support has no point at the given values";
  // The ratios refer to the parameter box of the face, so a pair within 0 and 1 may still miss the
  // face itself.
  const auto place = [](double u, double v) {
    return With([&](Request& r) {
      r.mode = "ratio";
      r.measure = false;
      r.current = std::vector<double>{u, v};
    });
  };
  // The height of 3 keeps the position off the plane, so each measure needs a projection.
  const auto measure = [](double x, double y) {
    return With([&](Request& r) {
      r.mode = "ratio";
      r.position = std::vector<double>{x, y, 3};
    });
  };
  // Ratios of 0.5 and 0.5 land on (2, 1), the centre of the hole. Measured from (2, 1.2), the
  // nearest rim point is (2, 1.5), that is 2 of 4 and 1.5 of 2. On the disc, 0.5 and 0.75 of the
  // box from -1 to 1 give (0, 0.5), while 0 and 0 give its corner, outside the circle.
  const struct {
    const char* what;
    TopoDS_Shape support;
    Request request;
    std::string error;  // empty: served
    std::vector<double> values;
    std::vector<double> point;
  } rows[] = {
      {"placed on the holed face", holed.Face(), place(0.25, 0.5), "", {}, {1, 1, 0}},
      {"placed in the hole", holed.Face(), place(0.5, 0.5), noPoint, {}, {0, 0, 0}},
      {"measured off the hole", holed.Face(), measure(1, 1.5), "", {0.25, 0.75}, {1, 1.5, 0}},
      {"measured above the hole", holed.Face(), measure(2, 1.2), "", {0.5, 0.75}, {2, 1.5, 0}},
      {"placed on the disc", disc, place(0.5, 0.75), "", {}, {0, 0.5, 0}},
      {"placed off the disc", disc, place(0, 0), noPoint, {}, {0, 0, 0}},
      {"measured beside the disc",
       disc,
       measure(-1, -1),
       "",
       {(1 - std::sqrt(0.5)) / 2, (1 - std::sqrt(0.5)) / 2},
       {-std::sqrt(0.5), -std::sqrt(0.5), 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    UseSupport(row.support);
    const Answer answer = Run(row.request);
    // The row's error text also decides the expected result: with none, the request has to be
    // served and nothing published.
    EXPECT_EQ(answer.hr, row.error.empty() ? S_OK : E_FAIL);
    ExpectValues(answer.values, row.values);
    ExpectValues(answer.point, row.point);
    if (row.error.empty()) {
      EXPECT_TRUE(answer.in.GetPublishedErrors().empty());
    } else {
      ASSERT_EQ(answer.in.GetPublishedErrors().size(), 1u);
      EXPECT_EQ(std::string(answer.in.GetPublishedErrors().front().ConvertToChar()), row.error);
    }
  }
}

}  // namespace
