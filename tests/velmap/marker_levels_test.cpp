#include "marker_levels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

namespace {

constexpr LabelBox kBox{5, 6, 14};

struct Fixture {
  std::string name;
  std::vector<MarkedPoint> points;
};

// A deterministic scatter of `count` points in a box of `side` pixels, with
// labels 30 to 70 pixels wide.
std::vector<MarkedPoint> Scatter(std::size_t count, double side, std::uint64_t seed) {
  std::vector<MarkedPoint> points;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double x = static_cast<double>(seed >> 40) / (1 << 24) * side;
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double y = static_cast<double>(seed >> 40) / (1 << 24) * side;
    points.push_back({{x, y}, 30 + static_cast<double>(i % 5) * 10});
  }
  return points;
}

// Points a few pixels apart in a row and in a column, and a tight pile.
std::vector<MarkedPoint> Rows() {
  std::vector<MarkedPoint> points;
  for (int i = 0; i < 200; ++i) points.push_back({{100 + 0.7 * i, 300}, 40});
  for (int i = 0; i < 200; ++i) points.push_back({{500, 100 + 0.9 * i}, 40});
  for (int i = 0; i < 300; ++i) points.push_back({{800 + 0.01 * (i % 17), 600 + 0.01 * (i / 17)}, 40});
  return points;
}

std::vector<Fixture> Fixtures() {
  return {{"scatter", Scatter(3000, 900, 7)}, {"clustered", Scatter(2000, 40, 3)}, {"rows and a pile", Rows()}};
}

std::vector<std::uint32_t> InOrder(std::size_t count) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

bool Shown(const MarkerNode& node, int level) { return node.low <= level && level <= node.high; }

std::uint32_t NodeOf(const MarkerLevels& levels, std::uint32_t point, int level) {
  std::uint32_t node = point;
  while (levels.nodes[node].low > level) node = static_cast<std::uint32_t>(levels.nodes[node].parent);
  return node;
}

PlanePoint Scaled(PlanePoint p, int level) { return {p.x * LevelZoom(level), p.y * LevelZoom(level)}; }

// At every level: the shown nodes stand for every point once, keep a point's
// place, keep apart, and no shown callsign meets another, a dot or a marker.
TEST(BuildMarkerLevels, EveryLevelKeepsMarkersDotsAndCallsignsApart) {
  for (const Fixture& fixture : Fixtures()) {
    const std::vector<MarkedPoint>& points = fixture.points;
    const int top = 12;
    const MarkerLevels levels = BuildMarkerLevels(points, InOrder(points.size()), top, kBox);
    ASSERT_EQ(levels.top, top);
    ASSERT_LE(levels.nodes.size(), 2 * points.size()) << fixture.name;
    bool merged = false;
    for (int level = 0; level <= top; ++level) {
      std::vector<std::uint32_t> shown;
      std::size_t counted = 0;
      for (std::uint32_t node = 0; node < levels.nodes.size(); ++node)
        if (Shown(levels.nodes[node], level)) {
          shown.push_back(node);
          counted += levels.nodes[node].count;
        }
      EXPECT_EQ(counted, points.size()) << fixture.name << " at level " << level;
      merged = merged || shown.size() < points.size();
      for (std::uint32_t point = 0; point < points.size(); ++point) {
        const std::uint32_t node = NodeOf(levels, point, level);
        ASSERT_TRUE(Shown(levels.nodes[node], level)) << fixture.name;
        EXPECT_EQ(NodeOf(levels, levels.nodes[node].seed, level), node) << "a marker keeps the place of its own point";
      }
      for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
          const PlanePoint a = Scaled(points[levels.nodes[shown[i]].seed].dot, level);
          const PlanePoint b = Scaled(points[levels.nodes[shown[j]].seed].dot, level);
          if (level == top) continue;
          ASSERT_GT(std::hypot(a.x - b.x, a.y - b.y), kMarkerSpacing)
              << fixture.name << " at level " << level << ": nodes " << shown[i] << " and " << shown[j];
        }
      for (std::uint32_t point = 0; point < points.size(); ++point) {
        if (levels.labelLevel[point] > level) continue;
        ASSERT_EQ(levels.nodes[point].low <= level, true) << "a callsign shows only with its dot";
        const PlanePoint dot = Scaled(points[point].dot, level);
        const double left = dot.x - points[point].labelWidth / 2, right = dot.x + points[point].labelWidth / 2;
        const double top_ = dot.y + kBox.gap, bottom = top_ + kBox.height;
        for (const std::uint32_t node : shown) {
          if (node == point) continue;
          const PlanePoint c = Scaled(points[levels.nodes[node].seed].dot, level);
          const double radius = levels.nodes[node].count > 1 ? kMarkerRadius : kBox.dotRadius;
          const double dx = c.x - std::clamp(c.x, left, right), dy = c.y - std::clamp(c.y, top_, bottom);
          ASSERT_GE(dx * dx + dy * dy, radius * radius - 1e-6)
              << fixture.name << " at level " << level << ": the callsign of " << point << " covers node " << node;
        }
        for (std::uint32_t other = point + 1; other < points.size(); ++other) {
          if (levels.labelLevel[other] > level) continue;
          const PlanePoint o = Scaled(points[other].dot, level);
          const bool apart = std::abs(o.x - dot.x) >= (points[point].labelWidth + points[other].labelWidth) / 2 ||
                             std::abs(o.y - dot.y) >= kBox.height;
          ASSERT_TRUE(apart) << fixture.name << " at level " << level << ": callsigns " << point << " and " << other;
        }
      }
    }
    EXPECT_TRUE(merged) << fixture.name << ": no level merges anything";
    for (std::uint32_t point = 0; point < points.size(); ++point)
      EXPECT_EQ(levels.nodes[point].high, top) << "every point stands alone at the top";
  }
}

// The point of highest priority keeps its place at every level: the marker
// that takes it in is its own.
TEST(BuildMarkerLevels, ThePointOfHighestPriorityIsAlwaysAMarkersPlace) {
  const std::vector<MarkedPoint> points = Scatter(1500, 60, 11);
  std::vector<std::uint32_t> priority = InOrder(points.size());
  std::swap(priority[0], priority[777]);
  const MarkerLevels levels = BuildMarkerLevels(points, priority, 10, kBox);
  for (int level = 0; level <= 10; ++level)
    EXPECT_EQ(levels.nodes[NodeOf(levels, 777, level)].seed, 777u) << "level " << level;
  EXPECT_EQ(levels.nodes[NodeOf(levels, 777, 0)].count, points.size()) << "at the lowest level one marker holds all";
}

// Points far apart stay alone, and their callsigns show from the lowest level.
TEST(BuildMarkerLevels, PointsFarApartStayAloneWithTheirCallsigns) {
  const std::vector<MarkedPoint> points = {{{0, 0}, 40}, {{400, 0}, 40}, {{0, 400}, 40}};
  const MarkerLevels levels = BuildMarkerLevels(points, InOrder(3), 6, kBox);
  EXPECT_EQ(levels.nodes.size(), 3u);
  for (std::uint32_t point = 0; point < 3; ++point) {
    EXPECT_EQ(levels.nodes[point].low, 0) << point;
    EXPECT_EQ(levels.labelLevel[point], 0) << point;
  }
}

}  // namespace
