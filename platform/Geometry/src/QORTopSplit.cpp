/*
 * Cuts one body with another and keeps the pieces lying on one side. Run lets OpenCASCADE's
 * splitter divide the target, numbers each piece 1 or 2, and gathers those matching side_ into a
 * compound that becomes the result body. If the splitting body has a face, its normal decides the
 * side; otherwise pieces are grouped by the vertices they share, and the group at the target's
 * start is side 1. The creation functions translate their modes to a side, and the volume split
 * starts without a splitting body, so SetSplittingBody must be called before its Run.
 */
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <numeric>
#include <vector>

#include "QORGeometryOCCT.h"
#include "QOROCCTGuard.h"
#include "QORTopOperators.h"

namespace {

// Expects 1 to 3; Run has refused lower dimensions before calling it.
TopAbs_ShapeEnum CellType(int dimension) {
  switch (dimension) {
    case 1:
      return TopAbs_EDGE;
    case 2:
      return TopAbs_FACE;
    default:
      return TopAbs_SOLID;
  }
}

// In a mixed body the highest dimension wins: with faces and loose edges it gives 2, and only
// pieces of faces are then sorted and kept. An empty body gives -1.
int HighestDimension(const QORShapeData& data) {
  for (int d = 3; d >= 0; --d)
    if (data.counts[d] > 0) return d;
  return -1;
}

// Each kind of cell is weighed by its own measure: volume, area or length. The centre of a curved
// cell may lie off the cell itself.
gp_Pnt CentreOf(const TopoDS_Shape& cell) {
  GProp_GProps properties;
  switch (cell.ShapeType()) {
    case TopAbs_SOLID:
      BRepGProp::VolumeProperties(cell, properties);
      break;
    case TopAbs_FACE:
      BRepGProp::SurfaceProperties(cell, properties);
      break;
    default:
      BRepGProp::LinearProperties(cell, properties);
      break;
  }
  return properties.CentreOfMass();
}

// 1 on the side the face's normal points to, 2 on the other.
int SideOfFace(const TopoDS_Face& face, const gp_Pnt& point) {
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  // Projects onto the surface, not the trimmed face, so a piece lying beyond the face's edges can
  // still be assigned a side.
  GeomAPI_ProjectPointOnSurf projection(point, surface);
  if (projection.NbPoints() < 1) throw QORModelerError("QORTopSplit: no side");
  double u = 0, v = 0;
  projection.LowerDistanceParameters(u, v);
  gp_Pnt foot;
  gp_Vec du, dv;
  surface->D1(u, v, foot, du, dv);
  gp_Vec normal = du.Crossed(dv);
  // du cross dv is the normal of the surface; a reversed face points the other way.
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  // With a face in z = 0 whose normal points up, a centre at z = -3 gives a negative product and
  // side 2. A centre exactly on the surface goes to side 1.
  return gp_Vec(foot, point).Dot(normal) >= 0 ? 1 : 2;
}

// A distance that cannot be computed counts as off the tool.
bool OnTool(const TopoDS_Vertex& vertex, const TopoDS_Shape& tool, double tolerance) {
  BRepExtrema_DistShapeShape distance(vertex, tool);
  return distance.IsDone() && distance.Value() <= tolerance;
}

// Returns the representative of i's group and shortens the path on the way, which is why parent is
// modified. With parent {1, 2, 2}, Find of 0 sets parent[0] to 2 and returns 2.
int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

QORTopSplit::QORTopSplit(QORGeoFactory* factory, QORTopData* data, QORBody* split, QORBody* splitting,
                         int side)
    : QORTopOperator(factory, data), side_(side) {
  if (split) {
    split->AddRef();
    split_.attach(split);
  }
  SetSplittingBody(splitting);
}

// Replaces the splitting body. Null is accepted and leaves none, in which case Run throws.
void QORTopSplit::SetSplittingBody(QORBody* splitting) {
  splitting_ = nullptr;
  if (splitting) {
    splitting->AddRef();
    splitting_.attach(splitting);
  }
}

void QORTopSplit::Run() {
  QORDvrCheckInterrupt("QORTopSplit");
  if (!split_ || !splitting_ || !factory_) throw QORModelerError("QORTopSplit: missing body");
  const QORShapeData& target = *split_->Data();
  const TopoDS_Shape& tool = splitting_->Data()->shape;
  const int dimension = HighestDimension(target);
  // Isolated points have nothing to divide, and an empty body arrives here as -1.
  if (dimension < 1) throw QORModelerError("QORTopSplit: nothing to split");
  const double tolerance = factory_->GetTolerance().EpsgForLengthTest();

  const TopoDS_Shape kept = QORRunOCCT("QORTopSplit", [&] {
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    // Only the target is an argument: the splitter divides arguments, while tools cut without
    // adding their own cells to the result.
    arguments.Append(target.shape);
    tools.Append(tool);
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    // Lets the splitter treat geometry closer than the modeler's length tolerance as touching.
    splitter.SetFuzzyValue(tolerance);
    Handle(QORDvrProgress) progress = new QORDvrProgress;
    splitter.Build(progress->Start());
    if (progress->UserBreak()) throw QORModelerError("QORTopSplit: interrupted");
    if (splitter.HasErrors() || !splitter.IsDone()) throw QORModelerError("QORTopSplit: the split failed");

    std::vector<TopoDS_Shape> cells;
    for (TopExp_Explorer it(splitter.Shape(), CellType(dimension)); it.More(); it.Next())
      cells.push_back(it.Current());
    // Fewer than two pieces means that nothing was separated.
    if (cells.size() < 2) throw QORModelerError("QORTopSplit: the bodies do not cross");

    std::vector<int> sides(cells.size(), 2);
    if (TopExp_Explorer faces(tool, TopAbs_FACE); faces.More()) {
      // The first face found in the tool is the reference for all pieces, even when the tool has
      // several faces.
      const TopoDS_Face reference = TopoDS::Face(faces.Current());
      for (size_t i = 0; i < cells.size(); ++i) sides[i] = SideOfFace(reference, CentreOf(cells[i]));
    } else {
      // Pieces joined by a vertex off the splitting body belong together.
      std::vector<int> parent(cells.size());
      // Each piece starts as a group of its own. For a wire 0-1-2-3 cut between 1 and 2, the two
      // pieces meeting at vertex 1 merge and so do the two at vertex 2, but those meeting at the
      // cut stay apart because that vertex lies on the tool.
      std::iota(parent.begin(), parent.end(), 0);
      std::vector<TopTools_IndexedMapOfShape> vertices(cells.size());
      for (size_t i = 0; i < cells.size(); ++i) TopExp::MapShapes(cells[i], TopAbs_VERTEX, vertices[i]);
      for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j)
          for (int k = 1; k <= vertices[i].Extent(); ++k)
            if (vertices[j].Contains(vertices[i](k)) &&
                !OnTool(TopoDS::Vertex(vertices[i](k)), tool, tolerance)) {
              parent[Find(parent, static_cast<int>(i))] = Find(parent, static_cast<int>(j));
              break;
            }
      TopExp_Explorer first(target.shape, TopAbs_VERTEX);
      if (!first.More()) throw QORModelerError("QORTopSplit: no start");
      const gp_Pnt start = BRep_Tool::Pnt(TopoDS::Vertex(first.Current()));
      // If no piece has a vertex at the start, this stays -1, which no group equals, and all
      // pieces go to side 2.
      int startGroup = -1;
      // The start is found by distance and not by identity, because the splitter may have replaced
      // the target's original vertex.
      for (size_t i = 0; i < cells.size() && startGroup < 0; ++i)
        for (int k = 1; k <= vertices[i].Extent(); ++k)
          if (BRep_Tool::Pnt(TopoDS::Vertex(vertices[i](k))).Distance(start) <= tolerance) {
            startGroup = Find(parent, static_cast<int>(i));
            break;
          }
      for (size_t i = 0; i < cells.size(); ++i)
        sides[i] = Find(parent, static_cast<int>(i)) == startGroup ? 1 : 2;
    }

    BRep_Builder builder;
    TopoDS_Compound result;
    builder.MakeCompound(result);
    bool any = false;
    for (size_t i = 0; i < cells.size(); ++i)
      if (sides[i] == side_) {
        builder.Add(result, cells[i]);
        any = true;
      }
    // Reached when the pieces all fell on the other side; an empty compound is not returned as a
    // result.
    if (!any) throw QORModelerError("QORTopSplit: nothing on the kept side");
    return TopoDS_Shape(result);
  });
  result_ = QORMakeBody(factory_.get(), kept);
  if (!result_) throw QORModelerError("QORTopSplit: no body");
}

namespace {

// A null splitting body is let through here; the wire and shell functions refuse it beforehand.
QORTopSplit* MakeSplit(QORGeoFactory* factory, QORTopData* data, QORBody* split, QORBody* splitting,
                       int side) {
  if (!factory || !split) return nullptr;
  return new (std::nothrow) QORTopSplit(factory, data, split, splitting, side);
}

// Mode 1 keeps side 1 and mode 4 keeps side 2. Any other mode gives 0, which the callers turn into
// null.
int SideOfSelectionMode(int mode) { return mode == 1 ? 1 : mode == 4 ? 2 : 0; }

}  // namespace

QORTopSplit* QORPGMCreateTopNewSplitWire(QORGeoFactory* factory, QORTopData* data, QORBody* wire,
                                         QORBody* splitting, int selectionMode) {
  const int side = SideOfSelectionMode(selectionMode);
  if (!side || !splitting) return nullptr;
  return MakeSplit(factory, data, wire, splitting, side);
}

QORTopSplit* QORPGMCreateTopSplitShell(QORGeoFactory* factory, QORTopData* data, QORBody* shell,
                                       QORBody* splitting, int selectionMode, int /*extrapolationMode*/) {
  const int side = SideOfSelectionMode(selectionMode);
  if (!side || !splitting) return nullptr;
  return MakeSplit(factory, data, shell, splitting, side);
}

// The split type is itself the side to keep, so only 1 and 2 are accepted. No data is passed,
// which leaves the operator without a configuration.
QORTopSplit* QORPGMDynCreateSplit(QORGeoFactory* factory, QORBody* volume, int splitType, void* /*journal*/) {
  if (splitType != 1 && splitType != 2) return nullptr;
  return MakeSplit(factory, nullptr, volume, nullptr, splitType);
}
