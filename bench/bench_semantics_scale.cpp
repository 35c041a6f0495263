// Semantics documents that grow, each beside a peer of the same size that
// does the same work without the growth's trap:
// - a chain of variables (v1 = v0, v2 = v1, ...) with a point on the last,
//   parsed and built, beside the same variables each taken from v0;
// - 50,000 variables parsed;
// - spirals nested in the points that fail to parse, beside the same
//   nesting whose points parse;
// - chains of 10,000 references and of 100,000 numbers, each variable
//   derived from the one before, parsed and built, beside the same
//   variables each derived from v0;
// - a point on a support nested 240 levels with a member that no kind
//   reads (10,000 or 100,000 small objects) at the innermost level, beside
//   the same bytes at the top of the document;
// - one output naming many distinct inputs, beside the same bytes naming
//   one input;
// - variables whose names the standard library's string hash gives one
//   value, beside names of the same length that it spreads;
// - one large variable listed last beside many small ones, beside the same
//   bytes spread evenly over the variables;
// - a document of some 1,000 objects built for 10,000 desired names, or
//   for one name of 1 MB, beside six names.
// Every figure checks what its work gave before it counts. The builds run
// inside an operator-run transaction of the benchmark's own, as a caller's
// would: the builder's 2 s time limit, which a slow machine may meet, does
// not decide what they give.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gp_Pln.hxx>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "JSONStreams.h"
#include "LumoCSGenUXSemanticsDocuments.h"
#include "LumoCSGenUXSemanticsFeatureDouble.h"
#include "LumoECSGenUXSemanticsBasedManipulatorsBuilder.h"
#include "OvnParameters.h"
#include "QORDvrTransaction.h"
#include "QORGeometryOCCT.h"
#include "QORHashCollisions.h"

namespace {

constexpr const char* kFramework = "BenchSemanticsScale";

class Builder : public LumoECSGenUXSemanticsBasedManipulatorsBuilder {};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_semantics_scale: %s\n", what.c_str());
  std::exit(1);
}

JSON::JIStream Parsed(const std::string& text) {
  JSON::JIStream stream;
  if (!stream.Parse(QORUnicodeString(text))) Fail("JSON not parsed");
  return stream;
}

using semanticsdocs::Variables;

struct Feature {
  Feature() {
    static const bool registered =
        SUCCEEDED(RegisterSemanticsFeatureExtensions(kFramework)) &&
        SUCCEEDED(QORRegisterExtension<Builder>("BenchScaleBuilder", QORExtensionKind::Data, kFeatureType,
                                                IID_LumoICSGenUXManipulatorsBuilder, kFramework));
    if (!registered) Fail("extensions not registered");
    object.attach(new FakeFeature());
    auto* container = new FakeContainer();
    container->factory = factory;
    Self().container.attach(container);
    Self().bodies["face"] = QORMakeBody(
        factory.get(), BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 3), gp::DZ()), -1, 1, -1, 1).Face());
    Self().numbers = {{"u", 0.5}, {"v", 0.25}};
    untimed.reset(QORDvrOperatorRunTransaction::Create(factory.get()));
    if (!untimed) Fail("no transaction");
  }
  FakeFeature& Self() { return *static_cast<FakeFeature*>(object.get()); }

  QORGeoFactory_var factory = QORGeoFactory::Create();
  QORISpecObject_var object;
  // Keeps the builder's time limit out of the way while the feature lives.
  std::unique_ptr<QORDvrOperatorRunTransaction> untimed;
};

// Parses stream's semantics into the feature and builds its handles as a
// command would; the one handle's JSON, the timing paused from the build's
// end (the caller checks it and resumes).
std::string OneHandle(benchmark::State& state, Feature& feature, const LumoICSGenUXManipulatorsBuilder_var& builder,
                      const JSON::JIStream& stream, const std::vector<QORUnicodeString>& names) {
  LumoCSGenUXSemanticsParser parser;
  if (FAILED(parser.Parse("Pad", stream, feature.Self().root_))) Fail("document not parsed");
  Ovn::Parameters parameters;
  std::vector<JSON::JOStream> outputs;
  builder->SerializeAll(names, parameters, outputs);
  state.PauseTiming();
  if (outputs.size() != 1) Fail("expected one handle");
  feature.Self().root_->Release();
  feature.Self().root_ = nullptr;
  return outputs[0].Stringify().str();
}

// Parses the variables and builds the point's handle, as a command would
// on a feature just read: the handle must stand on the face.
void BM_Variables(benchmark::State& state) {
  const bool chained = state.range(0) != 0;
  const int count = static_cast<int>(state.range(1));
  const JSON::JIStream stream = Parsed(Variables(count, chained));
  Feature feature;
  const LumoICSGenUXManipulatorsBuilder_var builder(feature.object.get());
  if (!builder) Fail("no builder");
  for (auto _ : state) {
    const std::string text = OneHandle(state, feature, builder, stream, {"u", "v"});
    if (text.find(R"("isHidden":false)") == std::string::npos ||
        text.find(R"("isAPlane":true)") == std::string::npos ||
        text.find(R"("refPlane":{"origin":{"x":0.0,"y":0.0,"z":3.0})") == std::string::npos)
      Fail("the handle does not stand on the face: " + text);
    state.ResumeTiming();
  }
  state.SetLabel(chained ? "chained" : "unchained (peer)");
}
BENCHMARK(BM_Variables)
    ->ArgNames({"chained", "variables"})
    ->Args({0, 3200})
    ->Args({1, 3200})
    ->Unit(benchmark::kMillisecond);

// Parses many variables; the peer is the JSON text read into the stream.
// Both are measured warm and alike: one pass of each before the figure, then
// the same number of passes.
constexpr int kManyVariablesPasses = 5;

// The parse of the variables into a semantics tree, checked; its root is
// the caller's.
LumoCSGenUXRootSemanticsObject* ParseVariables(const JSON::JIStream& stream) {
  LumoCSGenUXSemanticsParser parser;
  LumoCSGenUXRootSemanticsObject* root = nullptr;
  if (FAILED(parser.Parse("Pad", stream, root))) Fail("variables not parsed");
  return root;
}

void CheckVariables(LumoCSGenUXRootSemanticsObject* root, int count) {
  std::vector<LumoCSGenUXLabeledSemanticsObject*> variables;
  root->GetVariables(variables);
  LumoCSGenUXStructureSemanticsObject* last = nullptr;
  std::string name = "v";
  name += std::to_string(count - 1);
  if (variables.size() != static_cast<size_t>(count) ||
      FAILED(root->GetVariable(QORUnicodeString(name), last)) || !last)
    Fail("variables missing");
}

void BM_ManyVariables(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = Variables(count, false);
  const JSON::JIStream stream = Parsed(text);
  LumoCSGenUXRootSemanticsObject* warm = ParseVariables(stream);
  CheckVariables(warm, count);
  warm->Release();
  for (auto _ : state) {
    LumoCSGenUXRootSemanticsObject* root = ParseVariables(stream);
    state.PauseTiming();
    CheckVariables(root, count);
    root->Release();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ManyVariables)
    ->Arg(5000)
    ->Arg(50000)
    ->Iterations(kManyVariablesPasses)
    ->Unit(benchmark::kMillisecond);

// As many variables as were written.
void CheckJsonOfVariables(const JSON::JIStream& stream, int count) {
  if (stream.ReadObjects("variables").size() != static_cast<size_t>(count)) Fail("JSON variables missing");
}

void BM_JsonTextOfManyVariables(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = Variables(count, false);
  CheckJsonOfVariables(Parsed(text), count);
  for (auto _ : state) {
    // Freed outside the figure, as the semantics tree is.
    auto stream = std::make_unique<JSON::JIStream>();
    if (!stream->Parse(QORUnicodeString(text))) Fail("JSON not parsed");
    state.PauseTiming();
    CheckJsonOfVariables(*stream, count);
    stream.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetLabel("peer");
}
BENCHMARK(BM_JsonTextOfManyVariables)
    ->Arg(5000)
    ->Arg(50000)
    ->Iterations(kManyVariablesPasses)
    ->Unit(benchmark::kMillisecond);

// Spirals nested levels deep in the "reference" of their "origin" points.
// When the points carry no orientation they fail to parse, and each spiral
// reads its origin through two of its forms; with one they parse.
std::string Spirals(int levels, bool pointsParse) {
  const std::string point = pointsParse ? R"(,"orientation":true)" : "";
  std::string spiral = R"({"reference":{"input":"r"},"direction":[0,0,1],"origin":{"input":"leaf"}})";
  for (int i = 0; i < levels; ++i)
    spiral = R"({"reference":{"input":"r"},"direction":[0,0,1],"origin":{"reference":{"type":"spiral",)"
             R"("parameters":)" +
             spiral + "}" + point + "}}";
  return R"({"outputs":[{"name":"o","value":{"type":"spiral","parameters":)" + spiral + "}}]}";
}

void BM_NestedSpirals(benchmark::State& state) {
  const bool pointsParse = state.range(0) != 0;
  const JSON::JIStream stream = Parsed(Spirals(static_cast<int>(state.range(1)), pointsParse));
  for (auto _ : state) {
    LumoCSGenUXSemanticsParser parser;
    LumoCSGenUXRootSemanticsObject* root = nullptr;
    if (FAILED(parser.Parse("Pad", stream, root))) Fail("document not parsed");
    state.PauseTiming();
    std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
    LumoCSGenUXStructureSemanticsObject* value = nullptr;
    if (FAILED(root->GetOutputs(outputs)) || outputs.size() != 1 || FAILED(outputs[0]->GetValue(value)))
      Fail("no output");
    // The failing spiral has no value; the other is the outer spiral in its
    // own parameters (mode 4).
    int mode = 0;
    if (value) value->GetMode(mode);
    if (pointsParse ? mode != 4 : value != nullptr) Fail("the spiral is not what the parse gives");
    root->Release();
    state.ResumeTiming();
  }
  state.SetLabel(pointsParse ? "points parse (peer)" : "points fail");
}
BENCHMARK(BM_NestedSpirals)
    ->ArgNames({"pointsParse", "levels"})
    ->Args({1, 20})
    ->Args({0, 20})
    ->Args({1, 60})
    ->Args({0, 60})
    ->Unit(benchmark::kMillisecond);

// A point by length on a circle, parsed, built and sent as the manipulator
// command sends it: the handle carries the circle's sampled points. The
// circle of radius 7e10 (within the circle operator's reach), which cannot
// be sent within the sampling's sag in 4096 points, is refused (its handle
// hidden with the modeler's error) beside its peer of radius 7: the large
// one costs a few times the small one rather than a million points.
void BM_PointOnCircle(benchmark::State& state) {
  const bool large = state.range(0) != 0;
  const double radius = large ? 7e10 : 7.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", radius);
  const std::string document =
      std::string(R"({"outputs":[{"name":"p","value":{"type":"point","parameters":{"length":{"input":"u"},)"
                  R"("support":{"type":"circle","parameters":{"center":{"input":"c"},"radius":)") +
      text + R"(,"support":{"origin":{"input":"c"},"normal":[0,0,1]}}}}}}]})";
  const JSON::JIStream stream = Parsed(document);
  Feature feature;
  feature.Self().bodies["c"] =
      QORMakeBody(feature.factory.get(), BRepBuilderAPI_MakeVertex(gp::Origin()).Vertex());
  const LumoICSGenUXManipulatorsBuilder_var builder(feature.object.get());
  if (!builder) Fail("no builder");
  size_t bytes = 0;
  for (auto _ : state) {
    LumoCSGenUXSemanticsParser parser;
    if (FAILED(parser.Parse("Pad", stream, feature.Self().root_))) Fail("document not parsed");
    Ovn::Parameters parameters;
    std::vector<JSON::JOStream> outputs;
    builder->SerializeAll({"u"}, parameters, outputs);
    if (outputs.size() != 1) Fail("expected one handle");
    const std::string handle = outputs[0].Stringify().str();
    state.PauseTiming();
    // The small circle's handle stands on it with its points, each at the
    // radius from the centre; the large one's is hidden, without points.
    const nlohmann::json json = nlohmann::json::parse(handle);
    const nlohmann::json& points = json.at("support").at("meshPoints");
    if (large) {
      if (json.at("isHidden") != true || !points.empty() || !json.contains("diagnostic"))
        Fail("the large circle was not refused: " + handle.substr(0, 200));
    } else {
      if (json.at("isHidden") != false || points.size() < 16 || points.size() > 4096)
        Fail("the handle has " + std::to_string(points.size()) + " points");
      for (const nlohmann::json& point : points)
        if (std::abs(std::hypot(point.at("x").get<double>(), point.at("y").get<double>()) - radius) >
            radius * 1e-9)
          Fail("a point off the circle");
    }
    bytes = handle.size();
    feature.Self().root_->Release();
    feature.Self().root_ = nullptr;
    state.ResumeTiming();
  }
  state.counters["handleBytes"] = static_cast<double>(bytes);
  state.counters["documentBytes"] = static_cast<double>(document.size());
  state.SetLabel(large ? "radius 7e10 (refused)" : "radius 7 (peer)");
}
BENCHMARK(BM_PointOnCircle)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A point on a tree of projections levels deep whose leaves are inputs:
// the names its handle relates to. Distinct names ("q000000" to ...)
// beside one name written at every leaf (the same bytes): parsed, built
// and sent.
std::string WideSupport(int levels, bool distinct) {
  const auto name = [&](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "q%06d", distinct ? i : 0);
    return std::string(text);
  };
  return R"({"outputs":[{"name":"o","value":{"type":"point","parameters":{"ratio":{"input":"u"},"support":)" +
         semanticsdocs::ProjectionTree(levels, name) + "}}}]}";
}

void BM_InputNames(benchmark::State& state) {
  const bool distinct = state.range(0) != 0;
  const int levels = static_cast<int>(state.range(1));
  const int count = 1 << levels;
  const std::string text = WideSupport(levels, distinct);
  const JSON::JIStream stream = Parsed(text);
  Feature feature;
  const LumoICSGenUXManipulatorsBuilder_var builder(feature.object.get());
  if (!builder) Fail("no builder");
  for (auto _ : state) {
    const std::string handle = OneHandle(state, feature, builder, stream, {"u"});
    // The leaves' names, each once.
    const size_t related = nlohmann::json::parse(handle).at("relatedDataNames").size();
    if (related != (distinct ? static_cast<size_t>(count) : 1u))
      Fail("related names: " + std::to_string(related));
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["documentBytes"] = static_cast<double>(text.size());
  state.SetLabel(distinct ? "distinct names" : "one name (peer)");
}
BENCHMARK(BM_InputNames)
    ->ArgNames({"distinct", "levels"})
    ->Args({0, 11})
    ->Args({1, 11})
    ->Args({0, 15})
    ->Args({1, 15})
    ->Unit(benchmark::kMillisecond);

// Variables each the one before, the first the face, and a point on the
// last: names of one standard hash value beside names of the same length
// that it spreads (the last byte changed).
void BM_VariableNamesOfOneHash(benchmark::State& state) {
  const bool oneHash = state.range(0) != 0;
  const int count = static_cast<int>(state.range(1));
  std::vector<std::string> names = qortest::KeysOfOneStdHash(static_cast<size_t>(count));
  if (!oneHash)
    for (std::string& name : names) name.back() = name.back() == 'x' ? 'y' : 'x';
  if (oneHash != qortest::ShareOneStdHash(names)) Fail("the names are not what the row needs");
  std::vector<std::string> quoted;
  for (const std::string& name : names) quoted.push_back(qortest::JsonString(name));
  const std::string text = semanticsdocs::NamedVariables(quoted);
  const JSON::JIStream stream = Parsed(text);
  Feature feature;
  const LumoICSGenUXManipulatorsBuilder_var builder(feature.object.get());
  if (!builder) Fail("no builder");
  for (auto _ : state) {
    const std::string handle = OneHandle(state, feature, builder, stream, {"u", "v"});
    if (handle.find(R"("isHidden":false)") == std::string::npos ||
        handle.find(R"("refPlane":{"origin":{"x":0.0,"y":0.0,"z":3.0})") == std::string::npos)
      Fail("the handle does not stand on the face: " + handle);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetLabel(oneHash ? "one hash value" : "spread (peer)");
}
BENCHMARK(BM_VariableNamesOfOneHash)
    ->ArgNames({"oneHash", "variables"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond);

// Parses a chain of derived kinds and builds the point's handle, as a
// command would: on the edge for the references, with the value of "L"
// for the numbers.
void BM_ChainOfDerivedKinds(benchmark::State& state) {
  const auto chain = static_cast<semanticsdocs::Chain>(state.range(0));
  const bool chained = state.range(1) != 0;
  const int count = static_cast<int>(state.range(2));
  const JSON::JIStream stream = Parsed(semanticsdocs::Chained(chain, count, !chained));
  Feature feature;
  feature.Self().bodies["edge"] = feature.factory->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(8, 0, 0));
  feature.Self().numbers = {{"u", 0.25}, {"L", 3}};
  const LumoICSGenUXManipulatorsBuilder_var builder(feature.object.get());
  if (!builder) Fail("no builder");
  const char* expected =
      chain == semanticsdocs::Chain::kNumbers ? R"("value":[0.25,3.0])" : R"({"x":8.0,"y":0.0,"z":0.0})";
  for (auto _ : state) {
    const std::string handle = OneHandle(state, feature, builder, stream, {"u"});
    if (handle.find(R"("isHidden":false)") == std::string::npos || handle.find(expected) == std::string::npos)
      Fail("the handle is not what the chain gives: " + handle);
    state.ResumeTiming();
  }
  state.SetLabel(std::string(chain == semanticsdocs::Chain::kNumbers ? "numbers" : "references") +
                 (chained ? ", chained" : ", each from v0 (peer)"));
}
BENCHMARK(BM_ChainOfDerivedKinds)
    ->ArgNames({"kind", "chained", "variables"})
    ->Args({static_cast<int>(semanticsdocs::Chain::kReferences), 0, 10000})
    ->Args({static_cast<int>(semanticsdocs::Chain::kReferences), 1, 10000})
    ->Args({static_cast<int>(semanticsdocs::Chain::kNumbers), 0, 100000})
    ->Args({static_cast<int>(semanticsdocs::Chain::kNumbers), 1, 100000})
    ->Unit(benchmark::kMillisecond);

// Reads the document, parses its semantics and builds the point's handle,
// as a command would: the handle must slide on the edge.
void BM_IgnoredMember(benchmark::State& state) {
  const bool deep = state.range(0) != 0;
  const std::string text = semanticsdocs::NestedSupport(240, static_cast<int>(state.range(1)), deep);
  Feature feature;
  feature.Self().bodies["edge"] = feature.factory->CreateLine(QORMathPoint(0, 0, 0), QORMathPoint(8, 0, 0));
  feature.Self().numbers = {{"u", 0.25}};
  const LumoICSGenUXManipulatorsBuilder_var builder(feature.object.get());
  if (!builder) Fail("no builder");
  for (auto _ : state) {
    const std::string handle = OneHandle(state, feature, builder, Parsed(text), {"u"});
    if (handle.find(R"("isHidden":false)") == std::string::npos ||
        handle.find(R"({"x":8.0,"y":0.0,"z":0.0})") == std::string::npos)
      Fail("the handle does not slide on the edge: " + handle);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetLabel(deep ? "deep" : "at the top (peer)");
}
BENCHMARK(BM_IgnoredMember)
    ->ArgNames({"deep", "objects"})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond);

void BM_LargeVariableLast(benchmark::State& state) {
  const bool largeLast = state.range(0) != 0;
  const int count = static_cast<int>(state.range(1));
  const int levels = static_cast<int>(state.range(2));
  const std::string text = semanticsdocs::LargeLast(count, levels, largeLast);
  const JSON::JIStream stream = Parsed(text);
  Feature feature;
  const LumoICSGenUXManipulatorsBuilder_var builder(feature.object.get());
  if (!builder) Fail("no builder");
  for (auto _ : state) {
    const std::string handle = OneHandle(state, feature, builder, stream, {"u", "v"});
    if (handle.find(R"("isHidden":false)") == std::string::npos ||
        handle.find(R"("refPlane":{"origin":{"x":0.0,"y":0.0,"z":3.0})") == std::string::npos)
      Fail("the handle does not stand on the face: " + handle);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["documentBytes"] = static_cast<double>(text.size());
  state.SetLabel(largeLast ? "one large variable last" : "spread (peer)");
}
BENCHMARK(BM_LargeVariableLast)
    ->ArgNames({"largeLast", "variables", "levels"})
    ->Args({0, 64, 12})
    ->Args({1, 64, 12})
    ->Args({0, 4096, 16})
    ->Args({1, 4096, 16})
    ->Args({0, 4096, 17})
    ->Args({1, 4096, 17})
    ->Unit(benchmark::kMillisecond);

// The point on a tree of projections of 2^levels leaves (some 1,000
// objects at 9 levels), built for six desired names, for 10,000, or for
// "u" and one name of 1 MB.
void BM_DesiredNames(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int levels = static_cast<int>(state.range(1));
  const auto leaf = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "q%06d", i);
    return std::string(text);
  };
  const std::string text =
      R"({"outputs":[{"name":"o","value":{"type":"point","parameters":{"ratio":{"input":"u"},"support":)" +
      semanticsdocs::ProjectionTree(levels, leaf) + "}}}]}";
  std::vector<QORUnicodeString> names{"u", "a", "b", "c", "d", "e"};
  if (kind == 1)
    for (int i = 6; i < 10000; ++i) names.emplace_back("desired input " + std::to_string(i));
  if (kind == 2) names = {"u", QORUnicodeString(std::string(1 << 20, 'n'))};
  const JSON::JIStream stream = Parsed(text);
  Feature feature;
  const LumoICSGenUXManipulatorsBuilder_var builder(feature.object.get());
  if (!builder) Fail("no builder");
  for (auto _ : state) {
    const std::string handle = OneHandle(state, feature, builder, stream, names);
    if (nlohmann::json::parse(handle).at("relatedDataNames").size() != (size_t{1} << levels))
      Fail("the handle does not relate to the leaves");
    state.ResumeTiming();
  }
  state.counters["documentBytes"] = static_cast<double>(text.size());
  state.SetLabel(kind == 0 ? "six names (peer)" : kind == 1 ? "10,000 names" : "one name of 1 MB");
}
BENCHMARK(BM_DesiredNames)
    ->ArgNames({"names", "levels"})
    ->Args({0, 9})
    ->Args({1, 9})
    ->Args({2, 9})
    ->Args({0, 11})
    ->Args({1, 11})
    ->Args({2, 11})
    ->Unit(benchmark::kMillisecond);

}  // namespace

QOR_BENCHMARK_MAIN()
