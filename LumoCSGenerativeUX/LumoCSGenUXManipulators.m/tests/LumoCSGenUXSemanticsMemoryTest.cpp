// What a parse holds at its peak as the document's shape changes: a member
// that no kind reads, deep in the document, costs what it costs at the top.
// A program of its own: it counts every byte that operator new hands out.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>
#include <cstdio>
#include <string>
#include <vector>

#include "LumoCSGenUXSemanticsDocuments.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "QORGeometryOCCT.h"

#define QOR_ALLOCATION_COUNTER_DEFINE
#include "QORAllocationCounter.h"
// Bytes cleared, counted over the whole program.
#define QOR_CLEAR_COUNTER_DEFINE
#include "QORClearCounter.h"

namespace {

class LumoCSGenUXSemanticsMemory : public SemanticsBuilderTest {
 protected:
  // The most bytes that parsing text held at once (its JSON read before),
  // and the handles of the output "o".
  size_t ParsePeak(const std::string& text, std::vector<lumotest::ordered_json>& handles) {
    JSON::JIStream stream;
    EXPECT_TRUE(stream.Parse(QORUnicodeString(text)));
    size_t bytes = 0;
    {
      const qortest::AllocationPeak peak;
      LumoCSGenUXSemanticsParser parser;
      EXPECT_EQ(parser.Parse("Pad", stream, Feature().root_), S_OK);
      bytes = peak.Bytes();
    }
    LumoCSGenUXSemanticsProcessorManager manager(feature_);
    handles = Handles(manager, "o");
    Feature().root_->Release();
    Feature().root_ = nullptr;
    return bytes;
  }
};

TEST_F(LumoCSGenUXSemanticsMemory, IgnoredMemberDeepInTheDocumentIsNotCopiedPerLevel) {
  // Each level of the support held a copy of its subtree while the next
  // parsed: 240 copies of the ignored member (294 MB for 10,000 objects).
  Feature().bodies["edge"] =
      QORMakeBody(factory_.get(), BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(8, 0, 0)).Edge());
  Feature().paths = Feature().bodies;
  Feature().numbers = {{"u", 0.25}};
  const int levels = 240, count = 10000;
  std::vector<lumotest::ordered_json> deepHandles, topHandles;
  const size_t deep = ParsePeak(semanticsdocs::NestedSupport(levels, count, true), deepHandles);
  const size_t top = ParsePeak(semanticsdocs::NestedSupport(levels, count, false), topHandles);
  // The same semantics either way, and the point stands on the edge.
  ASSERT_EQ(deepHandles.size(), 1u);
  EXPECT_EQ(deepHandles, topHandles);
  EXPECT_EQ(deepHandles[0]["isHidden"], false) << deepHandles[0].dump();
  // Within a small multiple of the same bytes at the top (which hold the
  // 240 levels' objects only: some 100 KB).
  EXPECT_LE(deep, 2 * top + 64 * 1024) << "deep " << deep << " top " << top;
}

// The desired names the client sends are the build's one list: every object
// of the document took a copy of its own (a 333 KB document with 10,000
// names took 11 to 14 s against 0.008 s with six). Counted in the bytes the
// build allocates, with a thousand long names beside one.
TEST_F(LumoCSGenUXSemanticsMemory, DesiredNamesAreNotCopiedPerObject) {
  const auto leaf = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "q%06d", i);
    return std::string(text);
  };
  // Some 1,000 objects: a point on a tree of projections of 256 leaves.
  ASSERT_EQ(Feature().Load(R"({"outputs":[{"name":"o","value":{"type":"point","parameters":{"ratio":{"input":"u"},)"
                           R"("support":)" +
                           semanticsdocs::ProjectionTree(8, leaf) + "}}}]}"),
            S_OK);
  std::vector<QORUnicodeString> many{"u"};
  size_t namesBytes = 0;
  for (int i = 1; i < 1000; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "a desired input of the client, number %06d", i);
    many.emplace_back(text);
    namesBytes += sizeof(QORUnicodeString) + many.back().str().capacity() + 1;
  }
  size_t allocated[2] = {0, 0};
  for (const bool manyNames : {false, true}) {
    SCOPED_TRACE(manyNames);
    const std::vector<QORUnicodeString> names = manyNames ? many : std::vector<QORUnicodeString>{"u"};
    std::vector<lumotest::ordered_json> sent;
    {
      const qortest::AllocationPeak peak;
      sent = Sent(names);
      allocated[manyNames] = peak.Allocated();
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["manipDataNames"], lumotest::ordered_json::array({"u"}));
    EXPECT_EQ(sent[0]["relatedDataNames"].size(), 256u);
  }
  // The list passed by value to the builder's entry points is copied a few
  // times per build, not once per object.
  EXPECT_LT(allocated[1], allocated[0] + 8 * namesBytes)
      << "with one name " << allocated[0] << ", with " << many.size() << " names " << allocated[1];
}

// The graph of the variables walks each variable's value once: the set of
// objects a walk reached was emptied before each walk, which cleared its
// bucket array, sized for the largest walk so far, every time. A large
// variable beside many small ones made the build quadratic (15 MB: 9.7 s
// against 0.23 s for the same bytes spread over the variables). Counted in
// bytes cleared over the build, beside small values only: four large
// values among 2,048 (the graph walks the variables in an order of its own,
// and each small one walked after the first large one cleared its size:
// some 70 MB, against 0.3 MB for the small values alone).
TEST_F(LumoCSGenUXSemanticsMemory, SmallVariablesBesideLargeOnesCostWhatTheyHold) {
  Feature().bodies["face"] = QORMakeBody(
      factory_.get(), BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 3), gp::DZ()), -1, 1, -1, 1).Face());
  Feature().numbers = {{"u", 0.5}, {"v", 0.25}};
  const auto leaf = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "q%06d", i);
    return std::string(text);
  };
  // v0 is the face; then 2,048 values of which four are trees of 1,024
  // leaves and the others single inputs, or all of them trees of two leaves.
  const auto document = [&](bool large) {
    std::string text = R"({"variables":[{"name":"v0","value":{"type":"geometry","parameters":{"input":"face"}}})";
    for (int i = 1; i <= 2048; ++i) {
      const int levels = large ? (i % 512 == 0 ? 10 : 0) : 1;
      text += R"(,{"name":"v)" + std::to_string(i) + R"(","value":)" +
              (levels ? semanticsdocs::ProjectionTree(levels, leaf) : R"({"input":")" + leaf(i) + R"("})") + "}";
    }
    return text + R"(],"outputs":[{"name":"o","value":{"type":"point","parameters":{"support":)"
                  R"({"variable":"v0"},"lengths":[{"input":"u"},{"input":"v"}]}}}]})";
  };
  uint64_t cleared[2] = {0, 0};
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large);
    const std::string text = document(large);
    ASSERT_EQ(Feature().Load(text), S_OK);
    std::vector<lumotest::ordered_json> sent;
    {
      const qortest::ClearedBytes bytes;
      sent = Sent({"u", "v"});
      cleared[large] = bytes.Bytes();
    }
    // The point stands on the face whatever the other variables hold.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["isHidden"], false);
    EXPECT_NEAR(sent[0]["support"]["refPlane"]["origin"]["z"].get<double>(), 3, 1e-9);
    Feature().root_->Release();
    Feature().root_ = nullptr;
  }
  EXPECT_LT(cleared[1], 2 * cleared[0] + 256 * 1024)
      << "bytes cleared: " << cleared[1] << " with four large values, " << cleared[0] << " spread";
}

}  // namespace
