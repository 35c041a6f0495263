// A feature described with several semantics kinds (a line with offsets, an
// arc, a rotated line, an offset of a projected point, a translated arc),
// built through the semantics-based builder, beside the OpenCASCADE calls
// the same build makes: the segment, the arc and the projection, and the
// centres and plane the handles are placed with.
#include <benchmark/benchmark.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <map>
#include <string>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXSemanticsFeatureDouble.h"
#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"
#include "QORGeoFactory.h"
#include "QORGeometryOCCT.h"

namespace {

constexpr const char* kFramework = "BenchSemanticsBuild";

constexpr const char* kSemantics = R"({"outputs":[
  {"name":"edge","value":{"type":"line","parameters":{"start":{"input":"a"},"end":{"input":"b"},
    "offsets":[{"input":"o1"},{"input":"o2"}]}}},
  {"name":"arc","value":{"type":"circle","parameters":{"center":{"input":"a"},"radius":{"input":"R"},
    "support":{"origin":{"input":"a"},"normal":[0,0,1]},"angles":[{"input":"t0"},{"input":"t1"}]}}},
  {"name":"turned","value":{"type":"curve","parameters":{"operation":"rotation","parameters":{
    "geometry":{"type":"line","parameters":{"start":{"input":"c"},"end":{"input":"d"}}},
    "axis":{"point":{"input":"a"},"direction":[0,0,1]},"angle":{"input":"t"}}}}},
  {"name":"lifted","value":{"type":"plane","parameters":{"operation":"offset","parameters":{
    "geometry":{"type":"point","parameters":{"operation":"projection","parameters":{
      "geometry":{"input":"b"},"support":{"input":"face"}}}},"length":{"input":"h"}}}}},
  {"name":"moved","value":{"type":"point","parameters":{"operation":"translation","parameters":{
    "geometry":{"type":"circle","parameters":{"center":{"input":"c"},"radius":{"input":"R"},
      "support":{"origin":{"input":"c"},"normal":[0,0,1]}}},
    "direction":[0,1,0],"length":{"input":"L"}}}}}]})";

class Builder : public LumoECSGenUXSemanticsBasedManipulatorsBuilder {};

struct Setup {
  Setup() {
    if (FAILED(RegisterSemanticsFeatureExtensions(kFramework)) ||
        FAILED(QORRegisterExtension<Builder>("BenchBuilder", QORExtensionKind::Data, kFeatureType,
                                             IID_LumoICSGenUXManipulatorsBuilder, kFramework))) {
      std::fprintf(stderr, "bench: extensions not registered\n");
      std::exit(1);
    }
    feature.attach(new FakeFeature());
    auto* container = new FakeContainer();
    container->factory = factory;
    Self().container.attach(container);
    JSON::JIStream stream;
    LumoCSGenUXSemanticsParser parser;
    if (!stream.Parse(QORUnicodeString(kSemantics)) || FAILED(parser.Parse("Pad", stream, Self().root_))) {
      std::fprintf(stderr, "bench: semantics not parsed\n");
      std::exit(1);
    }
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
  }
  FakeFeature& Self() { return *static_cast<FakeFeature*>(feature.get()); }

  QORGeoFactory_var factory = QORGeoFactory::Create();
  QORISpecObject_var feature;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

const std::vector<QORUnicodeString> kNames = {"o1", "o2", "R", "t0", "t1", "t", "h", "L"};

void BM_SemanticsBuild(benchmark::State& state) {
  Setup& setup = Shared();
  const LumoICSGenUXManipulatorsBuilder_var builder(setup.feature.get());
  if (!builder) {
    state.SkipWithError("no builder");
    return;
  }
  size_t handles = 0;
  for (auto _ : state) {
    std::vector<LumoCSGenUXBaseManipulator*> out;
    builder->Build(kNames, out);
    handles = 0;
    for (LumoCSGenUXBaseManipulator* m : out) {
      handles += m != nullptr;
      delete m;
    }
  }
  state.counters["handles"] = static_cast<double>(handles);
}
BENCHMARK(BM_SemanticsBuild)->Unit(benchmark::kMicrosecond);

gp_Pnt PointOf(const QORBody_var& body) {
  return BRep_Tool::Pnt(TopoDS::Vertex(TopExp_Explorer(body->Data()->shape, TopAbs_VERTEX).Current()));
}

// The middle of an edge, as the handles' centres are taken.
gp_Pnt Middle(const TopoDS_Edge& edge) {
  const BRepAdaptor_Curve curve(edge);
  gp_Pnt p;
  gp_Vec d;
  curve.D1((curve.FirstParameter() + curve.LastParameter()) / 2, p, d);
  return p;
}

void BM_RawOpenCascade(benchmark::State& state) {
  Setup& setup = Shared();
  const gp_Pnt a = PointOf(setup.Self().bodies["a"]), c = PointOf(setup.Self().bodies["c"]),
               d = PointOf(setup.Self().bodies["d"]);
  const TopoDS_Shape b = setup.Self().bodies["b"]->Data()->shape;
  const TopoDS_Shape face = setup.Self().bodies["face"]->Data()->shape;
  for (auto _ : state) {
    // The line's centres: its two points.
    benchmark::DoNotOptimize(PointOf(setup.Self().bodies["a"]));
    benchmark::DoNotOptimize(PointOf(setup.Self().bodies["b"]));
    // The rotated line: its segment and its middle.
    BRepExtrema_DistShapeShape span(setup.Self().bodies["c"]->Data()->shape,
                                    setup.Self().bodies["d"]->Data()->shape);
    const TopoDS_Edge turned = BRepBuilderAPI_MakeEdge(c, d).Edge();
    benchmark::DoNotOptimize(span.Value());
    benchmark::DoNotOptimize(Middle(turned));
    // The projected point and its offset handle's place.
    BRepExtrema_DistShapeShape foot(b, face);
    const TopoDS_Vertex projected = BRepBuilderAPI_MakeVertex(foot.PointOnShape2(1)).Vertex();
    benchmark::DoNotOptimize(BRep_Tool::Pnt(projected));
    // The translated arc: the arc and its middle.
    const gp_Circ circle(gp_Ax2(c, gp::DZ(), gp::DX()), 0.004);
    const TopoDS_Edge arc = BRepBuilderAPI_MakeEdge(circle).Edge();
    benchmark::DoNotOptimize(Middle(arc));
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_RawOpenCascade)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
