// The shelf packer of chart boxes and the texture coordinates it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "QORVisBBoxChartPacker.h"
#include "QORVisChartCollection.h"

namespace {

// A box chart: its four corners are its vertices, and it keeps the texture
// coordinates it is given.
class BoxChart : public QORVisChart {
 public:
  BoxChart(float w, float h, int vertices = 4) : w_(w), h_(h), n_(vertices) {}
  float GetWidth() override { return w_; }
  float GetHeight() override { return h_; }
  float GetArea() override { return w_ * h_; }
  int GetNbVertices() override { return n_; }
  HRESULT GetVertexUV(int i, double& u, double& v) override {
    if (i < 0 || i >= n_) return E_INVALIDARG;
    u = (i == 1 || i == 2) ? w_ : 0;
    v = (i >= 2) ? h_ : 0;
    return S_OK;
  }
  HRESULT SetOffset(float x, float y) override {
    if (x < 0 || y < 0) return E_INVALIDARG;
    x_ = x, y_ = y, placed_ = true;
    return S_OK;
  }
  HRESULT GetOffset(float& x, float& y) override {
    x = x_, y = y_;
    return S_OK;
  }
  HRESULT ApplyTextureCoordinates(float* c) override {
    texture_.assign(c, c + 3 * n_);
    return S_OK;
  }
  bool placed_ = false;
  float x_ = 0, y_ = 0;
  std::vector<float> texture_;

 private:
  float w_, h_;
  int n_;
};

struct Box {
  double s0, t0, s1, t1;
};

Box TextureBox(const BoxChart& chart) {
  const auto& t = chart.texture_;
  return {t[0], t[1], t[6], t[7]};
}

}  // namespace

TEST(QORVisBBoxChartPacker, GrowsTheSquareWhenOneChartDoesNotFitItsShelf) {
  QORVisChartCollection collection;
  auto* chart = new BoxChart(10, 10);
  collection.Append(chart);
  QORVisBBoxChartPacker packer(&collection);
  ASSERT_EQ(packer.SetSquareRatio(1), S_OK);
  ASSERT_EQ(packer.SetSpacing(0), S_OK);
  EXPECT_EQ(packer.Pack(), S_FALSE);
  float x = 0, y = 0;
  chart->GetOffset(x, y);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 10);
  // The square grew to 20.
  EXPECT_FLOAT_EQ(packer.GetPackingEfficiency(), 100.0f / 400.0f);
  ASSERT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), S_OK);
  const Box box = TextureBox(*chart);
  EXPECT_FLOAT_EQ(box.s0, 0.5f);
  EXPECT_FLOAT_EQ(box.t0, 0.5f);
  EXPECT_FLOAT_EQ(box.s1, 1.0f);
  EXPECT_FLOAT_EQ(box.t1, 1.0f);
  EXPECT_FLOAT_EQ(chart->texture_[2], 0);
}

TEST(QORVisBBoxChartPacker, FitsWithinTheSquareOfALargeEnoughRatio) {
  QORVisChartCollection collection;
  auto* a = new BoxChart(10, 10);
  auto* b = new BoxChart(5, 8);
  collection.Append(b);
  collection.Append(a);
  QORVisBBoxChartPacker packer(&collection);
  packer.SetSquareRatio(2);
  EXPECT_EQ(packer.Pack(), S_OK);
  // Tallest first, left to right on the first shelf.
  EXPECT_EQ(collection[0], a);
  EXPECT_FLOAT_EQ(a->x_, 0);
  EXPECT_FLOAT_EQ(b->x_, 10);
  EXPECT_FLOAT_EQ(b->y_, 0);
  EXPECT_FLOAT_EQ(packer.GetPackingEfficiency(), 140.0f / (140.0f * 4));
}

TEST(QORVisBBoxChartPacker, RefusesBadSettingsAndStates) {
  QORVisBBoxChartPacker packer;
  EXPECT_EQ(packer.SetSpacing(-0.1f), E_INVALIDARG);
  EXPECT_EQ(packer.SetSquareRatio(0.99f), E_INVALIDARG);
  EXPECT_FLOAT_EQ(packer.GetSquareRatio(), 0);
  EXPECT_FLOAT_EQ(packer.GetPackingEfficiency(), 0);
  EXPECT_EQ(packer.Pack(), E_UNEXPECTED);
  EXPECT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), E_UNEXPECTED);

  QORVisChartCollection empty;
  ASSERT_EQ(packer.SetChartCollection(&empty), S_OK);
  EXPECT_EQ(packer.Pack(), E_UNEXPECTED);  // no ratio yet
  ASSERT_EQ(packer.SetSquareRatio(1), S_OK);
  EXPECT_EQ(packer.Pack(), E_FAIL);

  QORVisChartCollection one;
  one.Append(new BoxChart(1, 1));
  packer.SetChartCollection(&one);
  // Not packed yet: no square to place coordinates in.
  EXPECT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), E_UNEXPECTED);
}

// A spacing that is no number or infinite is refused as it is set; one so
// large that every chart would shrink to a point is refused by the packing.
TEST(QORVisBBoxChartPacker, RefusesASpacingThatLeavesNoLayout) {
  const float kInf = std::numeric_limits<float>::infinity();
  for (float spacing : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf}) {
    SCOPED_TRACE(spacing);
    QORVisBBoxChartPacker packer;
    ASSERT_EQ(packer.SetSpacing(2), S_OK);
    EXPECT_EQ(packer.SetSpacing(spacing), E_INVALIDARG);
  }
  for (float spacing : {1e30f, std::numeric_limits<float>::max(), 1e9f}) {
    SCOPED_TRACE(spacing);
    QORVisChartCollection collection;
    auto* chart = new BoxChart(10, 5);
    collection.Append(chart);
    collection.Append(new BoxChart(0, 0));  // no extent: does not count
    QORVisBBoxChartPacker packer(&collection);
    ASSERT_EQ(packer.SetSquareRatio(1), S_OK);
    ASSERT_EQ(packer.SetSpacing(spacing), S_OK);
    EXPECT_EQ(packer.Pack(), E_UNEXPECTED);
    EXPECT_FALSE(chart->placed_);
  }
  // Charts of no extent at all are points whatever the spacing.
  QORVisChartCollection points;
  points.Append(new BoxChart(0, 0));
  QORVisBBoxChartPacker packer(&points);
  ASSERT_EQ(packer.SetSquareRatio(1), S_OK);
  ASSERT_EQ(packer.SetSpacing(1e30f), S_OK);
  EXPECT_TRUE(SUCCEEDED(packer.Pack()));
}

// A square ratio that is no number or infinite is refused as it is set and
// leaves the ratio as it was: an infinite square would put every vertex at
// (0, 0).
TEST(QORVisBBoxChartPacker, RefusesARatioThatIsNoNumberOrInfinite) {
  const float kInf = std::numeric_limits<float>::infinity();
  for (float ratio : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 0.5f}) {
    SCOPED_TRACE(ratio);
    QORVisChartCollection collection;
    auto* chart = new BoxChart(10, 5);
    collection.Append(chart);
    QORVisBBoxChartPacker packer(&collection);
    ASSERT_EQ(packer.SetSquareRatio(1.5f), S_OK);
    EXPECT_EQ(packer.SetSquareRatio(ratio), E_INVALIDARG);
    EXPECT_FLOAT_EQ(packer.GetSquareRatio(), 1.5f);
    ASSERT_TRUE(SUCCEEDED(packer.Pack()));
    ASSERT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), S_OK);
    const Box box = TextureBox(*chart);
    EXPECT_GT(box.s1 - box.s0, 0);
    EXPECT_GT(box.t1 - box.t0, 0);
    EXPECT_LE(box.s1, 1);
    EXPECT_LE(box.t1, 1);
  }
}

// A finite ratio whose square a float does not hold is refused as it is
// set; a ratio that makes the square's area overflow a float, and charts
// and spacings that could make its side overflow one, are refused by the
// packing before any chart is placed.
TEST(QORVisBBoxChartPacker, RefusesARatioOrChartsThatOverflowTheLayout) {
  for (float ratio : {1e30f, std::numeric_limits<float>::max(), 1e20f}) {
    SCOPED_TRACE(ratio);
    QORVisBBoxChartPacker packer;
    ASSERT_EQ(packer.SetSquareRatio(1.5f), S_OK);
    EXPECT_EQ(packer.SetSquareRatio(ratio), E_INVALIDARG);
    EXPECT_FLOAT_EQ(packer.GetSquareRatio(), 1.5f);
  }
  const struct {
    const char* name;
    float ratio, width, height, spacing;
  } cases[] = {
      {"ratio 1e19 over charts of 100", 1e19f, 10, 5, 0},
      {"shelves past a float", 1, 1e-30f, 2e38f, 0},
      {"spacings past a float", 1, 1e-30f, 1e38f, 2e38f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QORVisChartCollection collection;
    auto* first = new BoxChart(c.width, c.height);
    auto* second = new BoxChart(c.width, c.height);
    collection.Append(first);
    collection.Append(second);
    QORVisBBoxChartPacker packer(&collection);
    ASSERT_EQ(packer.SetSquareRatio(c.ratio), S_OK);
    ASSERT_EQ(packer.SetSpacing(c.spacing), S_OK);
    EXPECT_EQ(packer.Pack(), E_UNEXPECTED);
    EXPECT_FALSE(first->placed_);
    EXPECT_FALSE(second->placed_);
  }
}

// Charts that the packed square's size makes into points within a float's
// resolution are refused before any chart gets coordinates.
TEST(QORVisBBoxChartPacker, RefusesALayoutThatShrinksAChartToOnePoint) {
  QORVisChartCollection collection;
  std::vector<BoxChart*> charts;
  for (int i = 0; i < 10000; ++i) {
    charts.push_back(new BoxChart(1, 1));
    collection.Append(charts.back());
  }
  QORVisBBoxChartPacker packer(&collection);
  ASSERT_EQ(packer.SetSquareRatio(1), S_OK);
  ASSERT_EQ(packer.SetSpacing(1e6f), S_OK);
  ASSERT_TRUE(SUCCEEDED(packer.Pack()));
  EXPECT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), E_INVALIDARG);
  for (const BoxChart* chart : charts) ASSERT_TRUE(chart->texture_.empty());
}

TEST(QORVisBBoxChartPacker, SkipsChartsWithoutVerticesButStopsTexturingAtThem) {
  QORVisChartCollection collection;
  auto* big = new BoxChart(10, 10);
  auto* none = new BoxChart(0, 5, 0);
  auto* small = new BoxChart(2, 2);
  collection.Append(big);
  collection.Append(none);
  collection.Append(small);
  QORVisBBoxChartPacker packer(&collection);
  packer.SetSquareRatio(2);
  EXPECT_EQ(packer.Pack(), S_OK);
  EXPECT_FALSE(none->placed_);
  EXPECT_TRUE(small->placed_);
  EXPECT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), E_UNEXPECTED);
  EXPECT_FALSE(big->texture_.empty());
  EXPECT_TRUE(small->texture_.empty());
}

TEST(QORVisBBoxChartPacker, ChartsWithoutExtentDoNotStallThePacking) {
  // Degenerate faces flatten to points. Without spacing the square has side
  // 0 and there is no square to give coordinates in; with spacing every
  // point gets a cell of its own.
  struct Case {
    float spacing;
    HRESULT packed, textured;
  } cases[] = {{0, S_OK, E_UNEXPECTED}, {3, S_FALSE, S_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    QORVisChartCollection collection;
    auto* a = new BoxChart(0, 0);
    auto* b = new BoxChart(0, 0);
    collection.Append(a);
    collection.Append(b);
    QORVisBBoxChartPacker packer(&collection);
    packer.SetSquareRatio(1.5f);
    packer.SetSpacing(c.spacing);
    EXPECT_EQ(packer.Pack(), c.packed);
    EXPECT_TRUE(a->placed_ && b->placed_);
    EXPECT_FLOAT_EQ(packer.GetPackingEfficiency(), 0);
    ASSERT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), c.textured);
    if (c.textured != S_OK) continue;
    const Box boxA = TextureBox(*a), boxB = TextureBox(*b);
    for (double value : {boxA.s0, boxA.t0, boxB.s0, boxB.t0}) {
      EXPECT_GT(value, 0);
      EXPECT_LT(value, 1);
    }
    EXPECT_FALSE(boxA.s0 == boxB.s0 && boxA.t0 == boxB.t0);
  }
}

TEST(QORVisBBoxChartPacker, PlacesManyChartsApartInsideTheUnitSquare) {
  struct Case {
    float spacing, ratio;
  } cases[] = {{0, 1}, {0, 1.3f}, {1, 1}, {1, 1.5f}, {2.5f, 1.1f}, {4, 2}, {20, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " ratio " << c.ratio);
    QORVisChartCollection collection;
    std::vector<BoxChart*> charts;
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return 1.0f + static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 14.0f;
    };
    for (int i = 0; i < 40; ++i) {
      float w = next(), h = next();
      if (w > h) std::swap(w, h);
      charts.push_back(new BoxChart(w, h));
      collection.Append(charts.back());
    }
    QORVisBBoxChartPacker packer(&collection);
    packer.SetSquareRatio(c.ratio);
    packer.SetSpacing(c.spacing);
    ASSERT_GE(packer.Pack(), 0);
    ASSERT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), S_OK);
    const double side = std::sqrt(collection.GetTotalArea() / packer.GetPackingEfficiency());
    const double gap = c.spacing / side - 1e-5;
    for (size_t i = 0; i < charts.size(); ++i) {
      const Box a = TextureBox(*charts[i]);
      EXPECT_GE(a.s0, 0);
      EXPECT_GE(a.t0, 0);
      EXPECT_LE(a.s1, 1);
      EXPECT_LE(a.t1, 1);
      for (size_t j = i + 1; j < charts.size(); ++j) {
        const Box b = TextureBox(*charts[j]);
        const bool apart =
            a.s1 + gap <= b.s0 || b.s1 + gap <= a.s0 || a.t1 + gap <= b.t0 || b.t1 + gap <= a.t0;
        EXPECT_TRUE(apart) << "charts " << i << " and " << j << " overlap";
      }
    }
  }
}

// Charts less than one unit apart in height sort as equal; the shelf then
// rises to the top of its tallest chart, not by a whole chart more.
TEST(QORVisBBoxChartPacker, AShelfIsAsTallAsItsTallestChart) {
  QORVisChartCollection collection;
  auto* a = new BoxChart(4, 10);
  auto* b = new BoxChart(4, 10.5f);
  auto* c = new BoxChart(4, 3);
  collection.Append(a);
  collection.Append(b);
  collection.Append(c);
  QORVisBBoxChartPacker packer(&collection);
  ASSERT_EQ(packer.SetSquareRatio(1), S_OK);
  ASSERT_EQ(packer.SetSpacing(0), S_OK);
  // Side sqrt(94): a and b share the first shelf, c starts the second.
  EXPECT_EQ(packer.Pack(), S_FALSE);
  EXPECT_FLOAT_EQ(a->y_, 0);
  EXPECT_FLOAT_EQ(b->y_, 0);
  EXPECT_FLOAT_EQ(b->x_, 4);
  EXPECT_FLOAT_EQ(c->y_, 10.5f);
  EXPECT_FLOAT_EQ(packer.GetPackingEfficiency(), 94.0f / (13.5f * 13.5f));
}

// Charts of no finite size, or wider than tall with no height, end the
// packing instead of stalling it.
TEST(QORVisBBoxChartPacker, ChartsOfNoFiniteSizeEndThePacking) {
  struct Case {
    const char* name;
    float w, h;
    HRESULT expected;
  };
  const Case cases[] = {
      {"NaN height", 1, std::numeric_limits<float>::quiet_NaN(), E_UNEXPECTED},
      {"infinite height", 1, std::numeric_limits<float>::infinity(), E_UNEXPECTED},
      {"infinite width", std::numeric_limits<float>::infinity(), 1, E_UNEXPECTED},
      {"negative height", 1, -2, E_UNEXPECTED},
      {"wide and flat", 5, 0, S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QORVisChartCollection collection;
    collection.Append(new BoxChart(2, 2));
    auto* odd = new BoxChart(c.w, c.h);
    collection.Append(odd);
    QORVisBBoxChartPacker packer(&collection);
    ASSERT_EQ(packer.SetSquareRatio(1), S_OK);
    EXPECT_EQ(packer.Pack(), c.expected);
    if (c.expected == S_FALSE) {
      EXPECT_TRUE(odd->placed_);
      EXPECT_EQ(packer.SetGlobalTextureCoordinatesOnCharts(), S_OK);
    }
  }
}
