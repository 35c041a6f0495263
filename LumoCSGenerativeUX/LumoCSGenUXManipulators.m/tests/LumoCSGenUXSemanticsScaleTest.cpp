// What parsing and resolving a semantics document does as it grows: a
// subtree that fails to parse is not parsed again at every level above it,
// an object that two kinds read is parsed once per kind, and variables are
// found by name however many there are and however long their chains, with
// the values defined through themselves still refused. (The times are the
// benchmark's.)
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXSemanticsDocuments.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "LumoCSGenUXSpiralSemanticsObject.h"
#include "LumoCSGenUXTranslationSemanticsObject.h"
#include "QORGeometryOCCT.h"
#include "QORHashCollisions.h"

// Byte comparisons, counted over the whole program.
#define QOR_COMPARISON_COUNTER_DEFINE
#include "QORComparisonCounter.h"

namespace {

using lumotest::ordered_json;

// The child under key, or null.
LumoCSGenUXBaseSemanticsObject* Child(const LumoCSGenUXBaseSemanticsObject* object, const char* key) {
  LumoCSGenUXBaseSemanticsObject* child = nullptr;
  if (!object || FAILED(object->GetSingleAttribute(key, child))) return nullptr;
  return child;
}

using lumotest::ModeOf;

int spiralParses = 0;
int translationParses = 0;

class CountingSpiral : public LumoCSGenUXSpiralSemanticsObject {
 public:
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override {
    ++spiralParses;
    return LumoCSGenUXSpiralSemanticsObject::Parse(stream, parser);
  }
};

class CountingTranslation : public LumoCSGenUXTranslationSemanticsObject {
 public:
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override {
    ++translationParses;
    return LumoCSGenUXTranslationSemanticsObject::Parse(stream, parser);
  }
};

QORBaseUnknown* CreateCountingSpiral() { return new CountingSpiral(); }
QORBaseUnknown* CreateCountingTranslation() { return new CountingTranslation(); }

// While alive, the dictionary creates the spiral and translation kinds as
// ones that count their parses; the library's own classes are entered
// again afterwards, as the library enters them when it loads.
class CountedKinds {
 public:
  CountedKinds() {
    Enter(true);
    spiralParses = translationParses = 0;
  }
  ~CountedKinds() { Enter(false); }

 private:
  static constexpr const char* kLibraryFramework = "LumoCSGenUXManipulators";

  static void Enter(bool counting) {
    void* library = dlopen("libLumoCSGenUXManipulators.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    QORDictionary::RemoveFramework(kLibraryFramework);
    for (const char* type : {"structure", "geometry", "surface", "volume", "curve", "point", "line", "axis",
                             "plane", "circle", "conic", "polygon", "spiral", "boolean", "number", "vector",
                             "matrix", "translation", "rotation", "transformation", "offset", "sweep",
                             "projection", "directionOf", "normalTo", "tangentTo", "crossProduct", "division",
                             "extraction"}) {
      for (const char* suffix : {"SemanticsObject", "SemanticsProcessor"}) {
        std::string name = std::string("LumoCSGenUX") + type + suffix;
        name[11] = static_cast<char>(std::toupper(name[11]));
        using Factory = QORBaseUnknown* (*)();
        Factory factory = reinterpret_cast<Factory>(dlsym(library, ("fctCreate" + name).c_str()));
        if (counting && name == "LumoCSGenUXSpiralSemanticsObject") factory = &CreateCountingSpiral;
        if (counting && name == "LumoCSGenUXTranslationSemanticsObject") factory = &CreateCountingTranslation;
        if (factory) { EXPECT_EQ(QORRegisterClass(name.c_str(), kLibraryFramework, factory), S_OK) << name; }
      }
    }
    dlclose(library);
  }
};

// A spiral whose "origin" point fails to parse, levels deep: the spiral
// reads its origin through the curve's own parameters and again through its
// pitch form, and the point holds the next spiral under its "reference".
std::string FailingSpirals(int levels) {
  std::string spiral = R"({"reference":{"input":"r"},"direction":[0,0,1],"origin":{"input":"leaf"}})";
  for (int i = 0; i < levels; ++i)
    spiral = R"({"reference":{"input":"r"},"direction":[0,0,1],"origin":{"reference":{"type":"spiral",)"
             R"("parameters":)" +
             spiral + "}}}";
  return spiral;
}

// A point's parameters read by two kinds, levels deep: the value is a
// geometry whose "operation" (a translation) reads the parameters and fails,
// and whose "type" (a point) reads them again; both read the same "origin",
// a point on a support that holds the next level.
std::string ReadTwice(int levels) {
  std::string value = R"({"input":"leaf"})";
  for (int i = 0; i < levels; ++i)
    value = R"({"type":"point","operation":"translation","parameters":{"geometry":{"input":"g"},)"
            R"("reference":{"input":"r"},"origin":{"support":)" +
            value + R"(,"length":1}}})";
  return value;
}

class LumoCSGenUXSemanticsScale : public SemanticsBuilderTest {
 protected:
  void Reset() {
    if (Feature().root_) Feature().root_->Release();
    Feature().root_ = nullptr;
  }
};

TEST_F(LumoCSGenUXSemanticsScale, SpiralsThatFailAreParsedOnceEach) {
  // Each level parsed its subtree twice: 2^levels parses (20 levels took
  // 14 s, 60 did not end).
  const CountedKinds counted;
  const int levels = 16;
  ASSERT_EQ(Feature().Load(R"({"outputs":[{"name":"o","value":{"type":"spiral","parameters":)" +
                           FailingSpirals(levels) + R"(}},{"name":"kept","value":{"type":"point",)"
                           R"("parameters":{"reference":{"type":"spiral","parameters":)" +
                           FailingSpirals(levels) + R"(},"orientation":true}}}]})"),
            S_OK);
  // Each of the two outputs holds levels + 1 spirals.
  EXPECT_EQ(spiralParses, 2 * (levels + 1));
  // As the parse always gave: the spiral fails (its value is null), and a
  // point whose reference is that spiral keeps its orientation, with a null
  // reference.
  EXPECT_EQ(Feature().Output("o"), nullptr);
  LumoCSGenUXComputableSemanticsObject* kept = Feature().Output("kept");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(ModeOf(kept), 4);
  LumoCSGenUXBaseSemanticsObject* reference = kept;
  EXPECT_EQ(kept->GetSingleAttribute("reference", reference), S_OK);
  EXPECT_EQ(reference, nullptr);
  EXPECT_EQ(ModeOf(Child(kept, "orientation")), 6);
}

TEST_F(LumoCSGenUXSemanticsScale, ObjectReadByTwoKindsIsParsedOncePerKind) {
  // Each level's "origin" was parsed once per kind that read its parent, so
  // the parses doubled with every level.
  const CountedKinds counted;
  const int levels = 16;
  ASSERT_EQ(Feature().Load(R"({"outputs":[{"name":"o","value":{"type":"geometry","parameters":{"reference":)" +
                           ReadTwice(levels) + R"(,"orientation":true}}}]})"),
            S_OK);
  EXPECT_EQ(translationParses, levels);
  // Every level is the point that the typed form reads (the translation
  // fails): its reference and its origin, a point on the next level.
  const LumoCSGenUXBaseSemanticsObject* level = Child(Feature().Output("o"), "reference");
  for (int i = 0; i < levels; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(level, nullptr);
    QORUnicodeString type;
    ASSERT_EQ(level->GetType(type), S_OK);
    EXPECT_EQ(type.str(), "point");
    EXPECT_EQ(ModeOf(level), 4);
    EXPECT_EQ(ModeOf(Child(level, "reference")), 1);
    const LumoCSGenUXBaseSemanticsObject* origin = Child(level, "origin");
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(ModeOf(origin), 10);
    level = Child(origin, "support");
  }
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(ModeOf(level), 1);  // the leaf input
}

using semanticsdocs::Variables;

TEST_F(LumoCSGenUXSemanticsScale, LongChainOfVariablesLeadsToItsValue) {
  Feature().bodies["face"] = QORMakeBody(
      factory_.get(), BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 3), gp::DZ()), -1, 1, -1, 1).Face());
  Feature().numbers = {{"u", 0.5}, {"v", 0.25}};
  for (const bool chained : {false, true}) {
    SCOPED_TRACE(chained);
    ASSERT_EQ(Feature().Load(Variables(800, chained)), S_OK);
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    const std::vector<ordered_json> handles = Handles(manager, "o");
    // The support is the face, however many variables lead to it.
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0]["isHidden"], false);
    EXPECT_EQ(handles[0]["support"]["isAPlane"], true);
    EXPECT_NEAR(handles[0]["support"]["refPlane"]["origin"]["z"].get<double>(), 3, 1e-9);
    Reset();
  }
}

TEST_F(LumoCSGenUXSemanticsScale, ChainTooLongForOneCallPerLinkLeadsToItsValue) {
  // A flat document: the depth limit of the reader does not bound the
  // chain, and one nested call per link overflowed the stack.
  Feature().bodies["face"] = QORMakeBody(
      factory_.get(), BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 3), gp::DZ()), -1, 1, -1, 1).Face());
  Feature().numbers = {{"u", 0.5}, {"v", 0.25}};
  ASSERT_EQ(Feature().Load(Variables(50000, true)), S_OK);
  for (int pass = 0; pass < 2; ++pass) {  // the second asks of links that know where their run ends
    SCOPED_TRACE(pass);
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    const std::vector<ordered_json> handles = Handles(manager, "o");
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0]["isHidden"], false);
    EXPECT_NEAR(handles[0]["support"]["refPlane"]["origin"]["z"].get<double>(), 3, 1e-9);
  }
  Reset();
}

TEST_F(LumoCSGenUXSemanticsScale, VariablesAreFoundByNameAndCyclesAmongManyAreRefused) {
  ASSERT_EQ(Feature().Load(Variables(5000, false)), S_OK);
  std::vector<LumoCSGenUXLabeledSemanticsObject*> variables;
  ASSERT_EQ(Feature().root_->GetVariables(variables), S_OK);
  ASSERT_EQ(variables.size(), 5000u);
  for (const int i : {0, 1, 2500, 4999}) {
    SCOPED_TRACE(i);
    LumoCSGenUXStructureSemanticsObject* value = nullptr;
    ASSERT_EQ(Feature().root_->GetVariable(QORUnicodeString("v" + std::to_string(i)), value), S_OK);
    LumoCSGenUXStructureSemanticsObject* own = nullptr;
    ASSERT_EQ(variables[i]->GetValue(own), S_OK);
    EXPECT_EQ(value, own);
    EXPECT_FALSE(Feature().root_->IsDefinedThroughItself(value));
  }
  LumoCSGenUXStructureSemanticsObject* none = nullptr;
  EXPECT_EQ(Feature().root_->GetVariable("v5000", none), E_FAIL);
  Reset();

  // A ring of variables, each the next one's value, read in parts by parsers
  // told of the names to come (such a part is refused as a document, its
  // variable is kept); a value beside the ring names a member without being
  // on it; and a second "r0" comes last: the first of a name is the one
  // found.
  const int ring = 300;
  auto* root = new LumoCSGenUXRootSemanticsObject("Pad");
  Feature().root_ = root;
  auto part = [&](const std::string& variables, const char* declared) {
    LumoCSGenUXSemanticsParser parser;
    if (declared) parser.AddExistingVariableKey(declared);
    JSON::JIStream stream;
    ASSERT_TRUE(stream.Parse(QORUnicodeString(R"({"variables":[)" + variables + "]}")));
    root->Parse(stream, parser);
  };
  for (int i = 0; i < ring; ++i) {
    const std::string next = "r" + std::to_string((i + 1) % ring);
    part(R"({"name":"r)" + std::to_string(i) + R"(","value":{"type":"geometry","parameters":{"reference":)"
             R"({"variable":")" + next + R"("},"orientation":true}}})",
         next.c_str());
  }
  part(R"({"name":"beside","value":{"type":"geometry","parameters":{"variable":"r0"}}})", "r0");
  part(R"({"name":"r0","value":{"type":"geometry","parameters":{"input":"face"}}})", nullptr);
  std::vector<LumoCSGenUXLabeledSemanticsObject*> entries;
  ASSERT_EQ(root->GetVariables(entries), S_OK);
  ASSERT_EQ(entries.size(), ring + 2u);
  for (const char* name : {"r0", "r1", "r150", "r299"}) {
    SCOPED_TRACE(name);
    LumoCSGenUXStructureSemanticsObject* value = nullptr;
    ASSERT_EQ(root->GetVariable(name, value), S_OK);
    EXPECT_EQ(ModeOf(value), 4);  // the ring's r0, not the later one
    EXPECT_TRUE(root->IsDefinedThroughItself(value));
  }
  LumoCSGenUXStructureSemanticsObject* beside = nullptr;
  ASSERT_EQ(root->GetVariable("beside", beside), S_OK);
  EXPECT_FALSE(root->IsDefinedThroughItself(beside));
}

// Names of one length, so that every comparison of two of them reaches the
// bytes (and counts).
std::string FixedName(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "q%06d", i);
  return text;
}

TEST_F(LumoCSGenUXSemanticsScale, ManyDistinctInputNamesAreGatheredWithoutComparingEachPair) {
  // One output naming many inputs: a point on a tree of projections whose
  // leaves are distinct inputs, the names its handle relates to. Each name
  // was looked for among those gathered before it (3.3 MB took 55 s against
  // 0.12 s for the same bytes naming one input): twice the leaves made four
  // times the comparisons. Counted over the whole build, as the manipulator
  // command asks for it.
  uint64_t comparisons[2] = {0, 0};
  for (const int wide : {0, 1}) {
    const int levels = 9 + wide, count = 1 << levels;
    SCOPED_TRACE(count);
    ASSERT_EQ(Feature().Load(
                  R"({"outputs":[{"name":"o","value":{"type":"point","parameters":{"ratio":{"input":"u"},)"
                  R"("support":)" +
                  semanticsdocs::ProjectionTree(levels, FixedName) + "}}}]}"),
              S_OK);
    std::vector<ordered_json> sent;
    {
      const qortest::ComparisonCount counted;
      sent = Sent({"u"});
      comparisons[wide] = counted.Count();
    }
    // The point's handle moves "u" and relates to the leaves, each once, in
    // the order of the document.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["manipDataNames"], ordered_json::array({"u"}));
    const ordered_json& related = sent[0]["relatedDataNames"];
    ASSERT_EQ(related.size(), static_cast<size_t>(count)) << sent[0].dump().substr(0, 200);
    for (int i = 0; i < count; ++i) ASSERT_EQ(related[i], FixedName(i)) << i;
    Reset();
  }
  EXPECT_LT(comparisons[1], 5 * comparisons[0] / 2)
      << "names compared in pairs: " << comparisons[0] << " then " << comparisons[1];
}

TEST_F(LumoCSGenUXSemanticsScale, VariableNamesOfOneUnkeyedHashAreNotComparedWithEachOther) {
  // Names that the standard library's string hash gives one value: the
  // parser's and the root's indexes of names compared each with every one
  // before it (7.4 s against 0.34 s). Counted over the parse and the build,
  // beside names of the same length that the hash spreads.
  const std::vector<std::string> gathered = qortest::KeysOfOneStdHash(1000);
  if (!qortest::ShareOneStdHash(gathered)) GTEST_SKIP() << "this standard library hashes strings otherwise";
  Feature().bodies["face"] = QORMakeBody(
      factory_.get(), BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 3), gp::DZ()), -1, 1, -1, 1).Face());
  Feature().numbers = {{"u", 0.5}, {"v", 0.25}};
  uint64_t comparisons[2] = {0, 0};
  for (const bool oneHash : {false, true}) {
    SCOPED_TRACE(oneHash);
    std::vector<std::string> names = gathered;
    if (!oneHash)
      for (std::string& name : names) name.back() = name.back() == 'x' ? 'y' : 'x';
    ASSERT_EQ(qortest::ShareOneStdHash(names), oneHash);
    // Each variable the one before; the first the face.
    std::vector<std::string> quoted;
    for (const std::string& name : names) quoted.push_back(qortest::JsonString(name));
    const std::string text = semanticsdocs::NamedVariables(quoted);
    std::vector<ordered_json> sent;
    {
      const qortest::ComparisonCount counted;
      ASSERT_EQ(Feature().Load(text), S_OK);
      sent = Sent({"u", "v"});
      comparisons[oneHash] = counted.Count();
    }
    // The chain leads to the face all the same.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["isHidden"], false);
    EXPECT_NEAR(sent[0]["support"]["refPlane"]["origin"]["z"].get<double>(), 3, 1e-9);
    Reset();
  }
  EXPECT_LT(comparisons[1], 2 * comparisons[0])
      << "names compared in pairs: " << comparisons[1] << " against " << comparisons[0] << " for spread names";
}

}  // namespace
