// A feature described with several semantics kinds (a line with offsets, an
// arc, a rotated line, an offset of a projected point, a translated arc),
// built and serialised as the manipulator command has it done (the
// builder's SerializeAll and the text of each handle), beside the
// OpenCASCADE calls the same build makes, no more and no fewer (as a
// debugger counts them on the modeler's operators): the turned segment and
// its length, the projected point, one support plane's skin, one circle,
// the bodies' cell maps and the ten centres the handles are placed with.
//
// A build makes each of those calls once, among the work of the semantics;
// so each iteration of both figures starts after other work (a pass over a
// buffer larger than the caches, not timed), and the peer makes each call
// once per iteration. Both check what they produce before their figure
// counts: the handles' texts, the factory left as it was found, the
// points the calls land on.
#include <benchmark/benchmark.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "JSONStreams.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXSemanticsDocuments.h"
#include "LumoCSGenUXSemanticsFeatureDouble.h"
#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"
#include "OvnParameters.h"
#include "QORDvrTransaction.h"
#include "QORGeoFactory.h"
#include "QORGeometryOCCT.h"

namespace {

constexpr const char* kFramework = "BenchSemanticsBuild";

const std::string kSemantics = std::string(R"({"outputs":[)") + semanticsdocs::kSeveralKinds + "]}";

class Builder : public LumoECSGenUXSemanticsBasedManipulatorsBuilder {};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_semantics_build: %s\n", what.c_str());
  std::exit(1);
}

struct Setup {
  Setup() {
    if (FAILED(RegisterSemanticsFeatureExtensions(kFramework)) ||
        FAILED(QORRegisterExtension<Builder>("BenchBuilder", QORExtensionKind::Data, kFeatureType,
                                             IID_LumoICSGenUXManipulatorsBuilder, kFramework)))
      Fail("extensions not registered");
    feature.attach(new FakeFeature());
    auto* container = new FakeContainer();
    container->factory = factory;
    Self().container.attach(container);
    JSON::JIStream stream;
    LumoCSGenUXSemanticsParser parser;
    if (!stream.Parse(QORUnicodeString(kSemantics)) || FAILED(parser.Parse("Pad", stream, Self().root_)))
      Fail("semantics not parsed");
    auto vertex = [&](double x, double y, double z) {
      return QORMakeBody(factory.get(), BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex());
    };
    Self().bodies = {
        {"a", vertex(0, 0, 0)},
        {"b", vertex(10, 0, 0)},
        {"c", vertex(3, 1, 0)},
        {"d", vertex(5, 1, 0)},
        {"face",
         QORMakeBody(factory.get(),
                     BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, -2), gp::DZ()), -20, 20, -20, 20).Face())}};
    Self().numbers = {{"o1", 2},   {"o2", 3},  {"R", 0.004}, {"t0", 0},
                      {"t1", 1.5}, {"t", 0.5}, {"h", 1},     {"L", 2}};
    bodies = factory->GetNbBodies();
    held = factory->GetNbHeldObjects();
  }
  FakeFeature& Self() { return *static_cast<FakeFeature*>(feature.get()); }

  QORGeoFactory_var factory = QORGeoFactory::Create();
  QORISpecObject_var feature;
  int bodies = 0;
  int held = 0;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

const std::vector<QORUnicodeString> kNames = {"o1", "o2", "R", "t0", "t1", "t", "h", "L"};

// Other work between two builds: a pass over a buffer larger than the
// processor's caches, as the host's other commands leave them.
void OtherWork() {
  static std::vector<unsigned char> buffer(64u << 20, 1);
  static unsigned sum = 0;
  for (size_t i = 0; i < buffer.size(); i += 64) sum += buffer[i]++;
  benchmark::DoNotOptimize(sum);
}

// The handles of one build, as the manipulator command sends them. The
// build runs inside an operator-run transaction of the benchmark's own, as
// a caller's would: the builder's 2 s time limit, which a slow machine may
// meet, does not decide what it gives.
std::vector<std::string> SerializeOnce(const LumoICSGenUXManipulatorsBuilder_var& builder) {
  const std::unique_ptr<QORDvrOperatorRunTransaction> untimed(
      QORDvrOperatorRunTransaction::Create(Shared().factory.get()));
  if (!untimed) Fail("no transaction");
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> outputs;
  if (FAILED(builder->SerializeAll(kNames, parameters, outputs))) Fail("the build failed");
  std::vector<std::string> texts;
  for (const JSON::JOStream& output : outputs) texts.push_back(output.Stringify().str());
  return texts;
}

void BM_SemanticsBuild(benchmark::State& state) {
  Setup& setup = Shared();
  const LumoICSGenUXManipulatorsBuilder_var builder(setup.feature.get());
  if (!builder) Fail("no builder");
  // What every build must give: the handles of the first, all nine placed
  // (two offsets; the arc's two angles and radius; the turned line's angle;
  // the lifted plane's length; the moved arc's radius and length), none
  // hidden but the arc's angles (a circle by its radius shows no angle
  // handle).
  const std::vector<std::string> expected = SerializeOnce(builder);
  if (expected.size() != 9) Fail("expected 9 handles, got " + std::to_string(expected.size()));
  int hidden = 0;
  for (const std::string& text : expected) hidden += text.find(R"("isHidden":true)") != std::string::npos;
  if (hidden != 2) Fail("expected 2 hidden handles, got " + std::to_string(hidden));
  std::vector<std::string> texts;
  for (auto _ : state) {
    state.PauseTiming();
    OtherWork();
    state.ResumeTiming();
    texts = SerializeOnce(builder);
    state.PauseTiming();
    if (texts != expected) Fail("a build gave other handles");
    state.ResumeTiming();
  }
  // Whatever a build made only for its handles has left the factory.
  if (setup.factory->GetNbBodies() != setup.bodies || setup.factory->GetNbHeldObjects() != setup.held)
    Fail("builds left " + std::to_string(setup.factory->GetNbBodies() - setup.bodies) + " bodies and " +
         std::to_string(setup.factory->GetNbHeldObjects() - setup.held) + " objects in the factory");
  state.counters["handles"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_SemanticsBuild)->Unit(benchmark::kMicrosecond);

gp_Pnt PointOf(const TopoDS_Shape& shape) {
  return BRep_Tool::Pnt(TopoDS::Vertex(TopExp_Explorer(shape, TopAbs_VERTEX).Current()));
}

// The centre a handle is placed at, as the modeler takes it of a body: the
// middle of its first face or edge, else its first vertex.
gp_Pnt Centre(const TopoDS_Shape& shape) {
  if (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More()) {
    const BRepAdaptor_Surface surface(TopoDS::Face(faces.Current()));
    return surface.Value((surface.FirstUParameter() + surface.LastUParameter()) / 2,
                         (surface.FirstVParameter() + surface.LastVParameter()) / 2);
  }
  if (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More()) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(edges.Current()));
    gp_Pnt p;
    gp_Vec d;
    curve.D1((curve.FirstParameter() + curve.LastParameter()) / 2, p, d);
    return p;
  }
  return PointOf(shape);
}

// The cell map the modeler keeps of every body it makes.
int Cells(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape cells;
  for (const TopAbs_ShapeEnum type : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE, TopAbs_SOLID})
    TopExp::MapShapes(shape, type, cells);
  return cells.Extent();
}

// The OpenCASCADE calls of one build, each made once, in the build's order:
// ten centres (eight of points, two of curves), two distances, one segment,
// one projected point, one support plane's skin and one circle. The build
// makes no arc (a circle by its radius places no angle handle) and turns
// nothing (the turned line's handle stands on the line itself).
void BM_RawOpenCascade(benchmark::State& state) {
  Setup& setup = Shared();
  const TopoDS_Shape a = setup.Self().bodies["a"]->Data()->shape, b = setup.Self().bodies["b"]->Data()->shape,
                     c = setup.Self().bodies["c"]->Data()->shape, d = setup.Self().bodies["d"]->Data()->shape,
                     face = setup.Self().bodies["face"]->Data()->shape;
  const double tolerance = setup.factory->GetTolerance().EpsgForLengthTest();
  gp_Pnt centres[10];
  int cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OtherWork();
    state.ResumeTiming();
    cells = 0;
    // The line with offsets: the centres of its two points.
    centres[0] = Centre(a);
    centres[1] = Centre(b);
    // The arc: the centres of its centre and of its support plane's origin.
    centres[2] = Centre(a);
    centres[3] = Centre(a);
    // The turned line: its length, its segment and the segment's middle;
    // the axis through its point.
    const gp_Pnt pc = PointOf(c), pd = PointOf(d);
    BRepExtrema_DistShapeShape length(c, d, Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad);
    const gp_Vec along = gp_Vec(pc, pd) / pc.Distance(pd);
    const TopoDS_Edge segment =
        BRepBuilderAPI_MakeEdge(pc.Translated(along * 0.0), pc.Translated(along * length.Value())).Edge();
    cells += Cells(segment);
    centres[4] = Centre(segment);
    centres[5] = Centre(a);
    // The lifted plane: the foot of b on the face, and its centre.
    BRepExtrema_DistShapeShape nearest(b, face);
    const TopoDS_Vertex foot = BRepBuilderAPI_MakeVertex(nearest.PointOnShape2(1)).Vertex();
    cells += Cells(foot);
    centres[6] = Centre(foot);
    // The moved circle: the centres of its centre and of its support
    // plane's origin, the skin of that plane, the circle on it and the
    // circle's middle.
    centres[7] = Centre(c);
    const gp_Pnt origin = centres[8] = Centre(c);
    const TopoDS_Face skin = BRepBuilderAPI_MakeFace(new Geom_Plane(gp_Ax3(origin, gp::DZ(), gp::DX())), -500,
                                                     500, -500, 500, tolerance)
                                 .Face();
    cells += Cells(skin);
    const gp_Ax3 frame = BRepAdaptor_Surface(skin, false).Plane().Position();
    const gp_Pnt centre = PointOf(c);
    const gp_Vec off(frame.Location(), centre);
    const gp_Pnt inPlane = centre.Translated(-gp_Vec(frame.Direction()) * off.Dot(gp_Vec(frame.Direction())));
    const TopoDS_Edge circle =
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(inPlane, frame.Direction(), frame.XDirection()), 0.004))
            .Edge();
    cells += Cells(circle);
    centres[9] = Centre(circle);
    benchmark::DoNotOptimize(centres);
  }
  // The calls land where the build's handles stand.
  const auto near = [](const gp_Pnt& p, double x, double y, double z) {
    return p.Distance(gp_Pnt(x, y, z)) < 1e-9;
  };
  if (!near(centres[0], 0, 0, 0) || !near(centres[1], 10, 0, 0) || !near(centres[4], 4, 1, 0) ||
      !near(centres[6], 10, 0, -2) || std::abs(centres[9].Distance(gp_Pnt(3, 1, 0)) - 0.004) > 1e-12 ||
      cells != 3 + 1 + 9 + 2)  // the segment, the foot, the skin and the closed circle
    Fail("the OpenCASCADE calls gave other points or cells");
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_RawOpenCascade)->Unit(benchmark::kMicrosecond);

}  // namespace

QOR_BENCHMARK_MAIN()
