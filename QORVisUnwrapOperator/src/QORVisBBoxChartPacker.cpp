#include "QORVisBBoxChartPacker.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "QORCheck.h"
#include "QORVisChartExtent.h"
#include "QORVisFaceChart.h"
#include "QORVisMeshServices.h"

QORVisBBoxChartPacker::~QORVisBBoxChartPacker() = default;

HRESULT QORVisBBoxChartPacker::SetChartCollection(QORVisChartCollection* collection) {
  collection_ = collection;
  return S_OK;
}

HRESULT QORVisBBoxChartPacker::SetSpacing(float spacing) {
  // Written so that NaN fails too; an infinite spacing gives an infinite
  // square.
  if (!(spacing >= 0 && std::isfinite(spacing))) {
    Check_TRUE_Failed__("spacing >= 0", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  spacing_ = spacing;
  return S_OK;
}

HRESULT QORVisBBoxChartPacker::SetSquareRatio(float ratio) {
  // Written so that NaN fails too.
  if (!(ratio >= 1)) {
    Check_TRUE_Failed__("ratio >= 1", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  // An infinite ratio gives an infinite square, in which every texture
  // coordinate is 0; one whose square overflows leaves the square's area,
  // and so the efficiency, beyond a float.
  if (!std::isfinite(ratio * ratio)) {
    Check_TRUE_Failed__("ratio finite", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  ratio_ = ratio;
  return S_OK;
}

HRESULT QORVisBBoxChartPacker::Pack() {
  if (!collection_ || !(ratio_ >= 1) || spacing_ < 0) return E_UNEXPECTED;
  const int count = collection_->Size();
  if (count == 0) return E_FAIL;
  for (int i = 0; i < count; ++i) {
    QORVisChart* chart = (*collection_)[i];
    if (!chart) return E_UNEXPECTED;
    // A chart of no finite size never fits a shelf: the walk would not end.
    if (chart->GetNbVertices() != 0 &&
        !(std::isfinite(chart->GetWidth()) && std::isfinite(chart->GetHeight()) && chart->GetWidth() >= 0 &&
          chart->GetHeight() >= 0))
      return E_UNEXPECTED;
  }
  // Charts lost in the spacing's resolution would all get one point.
  if (qorunwrap::SpacingSwallowsCharts(*collection_, spacing_)) return E_UNEXPECTED;
  // A ratio that makes the square's area overflow a float, or charts and
  // spacings that could make its side overflow, are refused before any
  // chart is placed. The square never grows past the largest of its first
  // side, the shelves stacked (each as tall as its tallest chart and a
  // spacing) and the widest chart with a spacing.
  double shelves = 0, widest = 0;
  for (int i = 0; i < count; ++i) {
    QORVisChart* chart = (*collection_)[i];
    if (chart->GetNbVertices() == 0) continue;
    shelves += static_cast<double>(chart->GetHeight()) + spacing_;
    widest = std::max(widest, static_cast<double>(chart->GetWidth()) + spacing_);
  }
  const double first = std::sqrt(static_cast<double>(collection_->GetTotalArea())) * ratio_;
  if (!(first * first <= FLT_MAX && std::max(shelves, widest) <= FLT_MAX)) return E_UNEXPECTED;

  collection_->SortChartsByHeight();
  side_ = std::sqrt(collection_->GetTotalArea()) * ratio_;
  HRESULT result = S_OK;
  float shelfBase = 0, shelfTop = 0, x = 0, shelfSide = side_;
  bool leftToRight = true;
  bool missedEmptyShelf = false;
  for (int i = 0; i < count;) {
    QORVisChart* chart = (*collection_)[i];
    if (chart->GetNbVertices() == 0) {
      ++i;
      continue;
    }
    const float w = chart->GetWidth(), h = chart->GetHeight();
    // The spacing counts in every fit test, vertical and horizontal, so that
    // charts keep it between them and the half spacing added to every
    // texture coordinate stays inside the square.
    // The shelf's top is the top of its tallest chart: a chart a little
    // taller than the first one raises it by the difference only.
    if (shelfBase + h + spacing_ > shelfTop) shelfTop = shelfBase + h + spacing_;
    if (shelfTop > side_) {
      side_ = shelfTop;
      result = S_FALSE;
    }
    // A shelf keeps the side it was started with: a right-to-left shelf
    // measured from a later, grown side would put its next charts over
    // those already on it. A chart of no extent fits any empty shelf, even
    // in a square of side 0.
    if (x == 0) shelfSide = side_;
    bool fits = shelfSide > x + w + spacing_ || (x == 0 && w == 0 && h == 0);
    // A chart wider than tall that missed an empty shelf once would miss
    // every following one when the shelves cannot raise the square past
    // its width: the square takes its width instead.
    if (!fits && x == 0 && missedEmptyShelf) {
      side_ = shelfSide = std::nextafter(w + spacing_, std::numeric_limits<float>::infinity());
      result = S_FALSE;
      fits = true;
    }
    if (fits) {
      const float px = leftToRight ? x : shelfSide - x - w - spacing_;
      chart->SetOffset(px > 0 ? px : 0, shelfBase);
      x += w + spacing_;
      missedEmptyShelf = false;
      ++i;
    } else {
      missedEmptyShelf = x == 0;
      leftToRight = !leftToRight;
      x = 0;
      shelfBase = shelfTop;
    }
  }
  return result;
}

float QORVisBBoxChartPacker::GetPackingEfficiency() {
  if (!collection_ || side_ == 0) return 0;
  return collection_->GetTotalArea() / (side_ * side_);
}

HRESULT QORVisBBoxChartPacker::ChartTextureCoordinates(QORVisChart& chart, std::vector<float>& buffer) const {
  const int n = chart.GetNbVertices();
  try {
    buffer.assign(3 * static_cast<size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  float ox = 0, oy = 0;
  chart.GetOffset(ox, oy);
  for (int k = 0; k < n; ++k) {
    double u = 0, v = 0;
    RETURN_IF_FAILED(chart.GetVertexUV(k, u, v));
    buffer[3 * k] = static_cast<float>((u + ox + spacing_ * 0.5) / side_);
    buffer[3 * k + 1] = static_cast<float>((v + oy + spacing_ * 0.5) / side_);
  }
  return S_OK;
}

namespace {

// S_FALSE when a triangle of the face that chart was made from, with an area
// at the chart's own resolution, has none left in the texture coordinates
// (three per vertex), or is turned over; S_OK when none is, or the chart was
// not made from a face whose triangles are known.
HRESULT TrianglesCollapse(QORVisChart& chart, const std::vector<float>& texture) {
  auto* faceChart = dynamic_cast<QORVisFaceChart*>(&chart);
  const QOR3DFaceGP* face = faceChart ? faceChart->GetFace() : nullptr;
  if (!face) return S_OK;
  int triangles = 0;
  std::vector<int> offsets;
  const HRESULT hr = QORVisMeshServices::TransformFaceIntoSimpleTriangles(face, triangles, offsets);
  if (hr == E_OUTOFMEMORY) return hr;
  if (FAILED(hr)) return S_OK;  // a face of wild indices was projected: its vertices only count
  const int n = chart.GetNbVertices();
  std::vector<double> uv;
  try {
    uv.resize(2 * static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (int k = 0; k < n; ++k) RETURN_IF_FAILED(chart.GetVertexUV(k, uv[2 * k], uv[2 * k + 1]));
  // A triangle thinner than a few steps of a float at the chart's size has
  // no area to keep.
  const double thinnest =
      4.0 * FLT_EPSILON *
      std::max(static_cast<double>(chart.GetWidth()), static_cast<double>(chart.GetHeight()));
  for (int t = 0; t < triangles; ++t) {
    const int a = offsets[3 * t] / 3, b = offsets[3 * t + 1] / 3, c = offsets[3 * t + 2] / 3;
    if (a >= n || b >= n || c >= n) continue;
    const double ux = uv[2 * b] - uv[2 * a], uy = uv[2 * b + 1] - uv[2 * a + 1];
    const double vx = uv[2 * c] - uv[2 * a], vy = uv[2 * c + 1] - uv[2 * a + 1];
    const double wx = uv[2 * c] - uv[2 * b], wy = uv[2 * c + 1] - uv[2 * b + 1];
    const double area = ux * vy - uy * vx;
    const double longest = std::sqrt(std::max({ux * ux + uy * uy, vx * vx + vy * vy, wx * wx + wy * wy}));
    if (!(std::fabs(area) > thinnest * longest)) continue;
    const double sx = double(texture[3 * b]) - texture[3 * a],
                 sy = double(texture[3 * b + 1]) - texture[3 * a + 1];
    const double tx = double(texture[3 * c]) - texture[3 * a],
                 ty = double(texture[3 * c + 1]) - texture[3 * a + 1];
    const double textureArea = sx * ty - sy * tx;
    if (textureArea == 0 || (textureArea > 0) != (area > 0)) return S_FALSE;
  }
  return S_OK;
}

}  // namespace

HRESULT QORVisBBoxChartPacker::SetGlobalTextureCoordinatesOnCharts() {
  if (!collection_ || side_ == 0) return E_UNEXPECTED;
  std::vector<float> buffer;
  // The charts are checked before any is given its coordinates: a layout
  // so wide beside its charts that one of them, though it has an extent,
  // falls on a single texture point within a float's resolution, or that
  // one of its triangles loses its area there, is refused whole, and no
  // face is left half-textured.
  for (int i = 0; i < collection_->Size(); ++i) {
    QORVisChart* chart = (*collection_)[i];
    if (!chart || chart->GetNbVertices() == 0) break;  // the walk below stops there
    RETURN_IF_FAILED(ChartTextureCoordinates(*chart, buffer));
    if (!(chart->GetWidth() > 0 || chart->GetHeight() > 0)) continue;
    bool onePoint = true;
    for (size_t k = 3; onePoint && k < buffer.size(); k += 3)
      onePoint = buffer[k] == buffer[0] && buffer[k + 1] == buffer[1];
    HRESULT collapsed = onePoint ? S_FALSE : S_OK;
    if (collapsed == S_OK) RETURN_IF_FAILED(collapsed = TrianglesCollapse(*chart, buffer));
    if (collapsed == S_FALSE) {
      Check_TRUE_Failed__("charts keep their extent in texture coordinates", __FILE__, __LINE__);
      return E_INVALIDARG;
    }
  }
  HRESULT result = S_OK;
  for (int i = 0; i < collection_->Size(); ++i) {
    QORVisChart* chart = (*collection_)[i];
    if (!chart || chart->GetNbVertices() == 0) return E_UNEXPECTED;
    RETURN_IF_FAILED(ChartTextureCoordinates(*chart, buffer));
    result = chart->ApplyTextureCoordinates(buffer.data());
    if (FAILED(result)) return result;
  }
  return result;
}
