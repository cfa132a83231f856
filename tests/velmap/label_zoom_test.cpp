#include "label_zoom.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

constexpr LabelGeometry kGeometry{14, 6};

std::vector<std::size_t> InOrder(std::size_t count) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

bool BoxesMeet(const ZoomLabel& a, const ZoomLabel& b, double zoom) {
  const double dx = std::abs(a.dot.x - b.dot.x) * zoom, dy = std::abs(a.dot.y - b.dot.y) * zoom;
  return dx < (a.width + b.width) / 2 && dy < kGeometry.height;
}

// Small deterministic scatter of labels in a box of `side` pixels.
std::vector<ZoomLabel> Scatter(std::size_t count, double side, std::uint64_t seed) {
  std::vector<ZoomLabel> labels;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double x = static_cast<double>(seed >> 40) / (1 << 24) * side;
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double y = static_cast<double>(seed >> 40) / (1 << 24) * side;
    labels.push_back({{x, y}, 30 + static_cast<double>(i % 5) * 10, i % 7 == 0 ? 3.0 : 1.0});
  }
  return labels;
}

TEST(LabelZoomSteps, RiseByAFixedFactorToTheLargestZoom) {
  EXPECT_EQ(LabelZoomSteps(1), std::vector<double>{1});
  const std::vector<double> steps = LabelZoomSteps(10);
  EXPECT_DOUBLE_EQ(steps.front(), 1);
  EXPECT_DOUBLE_EQ(steps.back(), 10);
  for (std::size_t i = 1; i + 1 < steps.size(); ++i) EXPECT_NEAR(steps[i] / steps[i - 1], std::sqrt(2.0), 1e-9);
}

// Two labels side by side or one above the other: the second shows from the
// first step at which the two boxes no longer meet.
TEST(LabelZooms, ASecondLabelShowsOnceTheZoomPartsTheTwo) {
  struct Case {
    const char* name;
    PlanePoint second;
    double expected;
  };
  const Case cases[] = {
      {"far apart", {300, 300}, 1},
      {"beside, 20 px for boxes 40 wide", {120, 100}, 2},
      {"below, 5 px for boxes 14 high", {100, 105}, 2 * std::sqrt(2.0)},
      {"on the same spot", {100, 100}, kNeverShown},
  };
  for (const Case& c : cases) {
    const std::vector<ZoomLabel> labels = {{{100, 100}, 40, 1}, {c.second, 40, 1}};
    const std::vector<double> zooms = LabelZooms(labels, InOrder(2), kGeometry, 8);
    EXPECT_EQ(zooms[0], 1) << c.name;
    if (c.expected == kNeverShown)
      EXPECT_EQ(zooms[1], kNeverShown) << c.name;
    else
      EXPECT_NEAR(zooms[1], c.expected, 1e-9) << c.name;
  }
}

TEST(LabelZooms, PriorityDecidesWhoShowsFirst) {
  const std::vector<ZoomLabel> labels = {{{100, 100}, 40, 1}, {{110, 100}, 40, 1}};
  const std::vector<double> zooms = LabelZooms(labels, {1, 0}, kGeometry, 8);
  EXPECT_EQ(zooms[1], 1);
  EXPECT_GT(zooms[0], 1);
}

// At every step the labels shown so far never overlap, none shows before its
// own zoom, and a label still hidden is kept out by a shown one of higher
// priority, checked pair by pair.
TEST(LabelZooms, ShownLabelsNeverOverlapAndHiddenOnesAreKeptOutByShownOnes) {
  const std::vector<ZoomLabel> labels = Scatter(300, 200, 7);
  const std::vector<std::size_t> priority = InOrder(labels.size());
  const std::vector<double> zooms = LabelZooms(labels, priority, kGeometry, 20);
  for (const double zoom : LabelZoomSteps(20)) {
    for (std::size_t a = 0; a < labels.size(); ++a) {
      const bool shown = zooms[a] <= zoom;
      if (shown) {
        EXPECT_GE(zooms[a], labels[a].fromZoom);
      }
      bool keptOut = false;
      for (std::size_t b = 0; b < labels.size(); ++b) {
        if (b == a || zooms[b] > zoom || !BoxesMeet(labels[a], labels[b], zoom)) continue;
        EXPECT_FALSE(shown) << a << " and " << b << " overlap at zoom " << zoom;
        keptOut = keptOut || b < a || zooms[b] < zoom;
      }
      if (!shown && labels[a].fromZoom <= zoom) {
        EXPECT_TRUE(keptOut) << a << " hidden at zoom " << zoom;
      }
    }
  }
}

// However dense the labels, each step tries each label at most once and
// compares it with a bounded number of shown labels.
TEST(LabelZooms, TouchesEachLabelABoundedNumberOfTimes) {
  for (const double side : {50.0, 2000.0}) {
    const std::vector<ZoomLabel> labels = Scatter(20000, side, 11);
    LabelZoomWork work;
    LabelZooms(labels, InOrder(labels.size()), kGeometry, 64, &work);
    const std::size_t steps = LabelZoomSteps(64).size();
    EXPECT_LE(work.tests, labels.size() * steps) << side;
    EXPECT_LE(work.comparisons, 9 * 8 * work.tests) << side;
  }
}

}  // namespace
