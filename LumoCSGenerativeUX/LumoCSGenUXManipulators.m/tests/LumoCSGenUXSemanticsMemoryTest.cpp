// What a parse holds at its peak as the document's shape changes: a member
// that no kind reads, deep in the document, costs what it costs at the top.
// A program of its own: it counts every byte that operator new hands out.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Edge.hxx>
#include <string>
#include <vector>

#include "LumoCSGenUXSemanticsDocuments.h"
#include "LumoCSGenUXSemanticsTestFeature.h"
#include "QORGeometryOCCT.h"

#define QOR_ALLOCATION_COUNTER_DEFINE
#include "QORAllocationCounter.h"

namespace {

class LumoCSGenUXSemanticsMemory : public SemanticsHandlesTest {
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

}  // namespace
