/*
 * Checks the marker levels of a zoomable map by working out anew, level by level, what would be
 * seen. BuildMarkerLevels takes points, a priority order, the top level and the label box. Node i
 * is point i standing alone, and merged markers follow after the points. A node is shown from its
 * Low to its High, a callsign from its LabelLevel upwards. The checks compare all pairs, so the
 * fixtures stay at a few thousand points.
 */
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
  std::string Name;
  std::vector<MarkedPoint> Points;
};

// A deterministic scatter of `count` points in a box of `side` pixels, with
// labels 30 to 70 pixels wide.
std::vector<MarkedPoint> Scatter(std::size_t count, double side, std::uint64_t seed) {
  std::vector<MarkedPoint> points;
  for (std::size_t i = 0; i < count; ++i) {
    // The unsigned product wraps modulo 2^64, which is well defined, so a seed gives the same
    // points on every platform.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the top 24 bits; divided by 2^24 they give a value from 0 up to, but not
    // including, 1.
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
  // Rows of 17 points 0.01 pixels apart: the whole pile of 300 is less than 0.2 pixels wide and
  // high.
  for (int i = 0; i < 300; ++i) points.push_back({{800 + 0.01 * (i % 17), 600 + 0.01 * (i / 17)}, 40});
  return points;
}

std::vector<Fixture> Fixtures() {
  return {{"scatter", Scatter(3000, 900, 7)}, {"clustered", Scatter(2000, 40, 3)}, {"rows and a pile", Rows()}};
}

// Priority equal to the index: point 0 comes first.
std::vector<std::uint32_t> InOrder(std::size_t count) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

bool Shown(const MarkerNode& node, int level) { return node.Low <= level && level <= node.High; }

// Climbs from a point to the node that stands for it at this level. Parent is used unchecked, so
// the walk relies on a node without a parent having a Low no higher than the level.
std::uint32_t NodeOf(const MarkerLevels& levels, std::uint32_t point, int level) {
  std::uint32_t node = point;
  while (levels.Nodes[node].Low > level) node = static_cast<std::uint32_t>(levels.Nodes[node].Parent);
  return node;
}

// Only places grow with the zoom. Marker spacing, radii and label sizes stay in screen pixels, so
// they are compared after scaling.
PlanePoint Scaled(PlanePoint p, int level) { return {p.X * LevelZoom(level), p.Y * LevelZoom(level)}; }

// At every level: the shown nodes stand for every point once, keep a point's
// place, keep apart, and no shown callsign meets another, a dot or a marker.
TEST(BuildMarkerLevels, EveryLevelKeepsMarkersDotsAndCallsignsApart) {
  for (const Fixture& fixture : Fixtures()) {
    const std::vector<MarkedPoint>& points = fixture.Points;
    const int top = 12;
    const MarkerLevels levels = BuildMarkerLevels(points, InOrder(points.size()), top, kBox);
    ASSERT_EQ(levels.Top, top);
    // A tree over n points in which each merged node joins at least two others has at most 2n - 1
    // nodes.
    ASSERT_LE(levels.Nodes.size(), 2 * points.size()) << fixture.Name;
    bool merged = false;
    for (int level = 0; level <= top; ++level) {
      std::vector<std::uint32_t> shown;
      std::size_t counted = 0;
      for (std::uint32_t node = 0; node < levels.Nodes.size(); ++node)
        if (Shown(levels.Nodes[node], level)) {
          shown.push_back(node);
          counted += levels.Nodes[node].Count;
        }
      // A point missing from the level, or held by two shown nodes, would throw this sum off.
      EXPECT_EQ(counted, points.size()) << fixture.Name << " at level " << level;
      merged = merged || shown.size() < points.size();
      for (std::uint32_t point = 0; point < points.size(); ++point) {
        const std::uint32_t node = NodeOf(levels, point, level);
        ASSERT_TRUE(Shown(levels.Nodes[node], level)) << fixture.Name;
        // Seed is the point whose place the marker takes. Climbing from it must lead back to the
        // same marker, so a marker never sits on a point that another one holds.
        EXPECT_EQ(NodeOf(levels, levels.Nodes[node].Seed, level), node) << "a marker keeps the place of its own point";
      }
      for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
          const PlanePoint a = Scaled(points[levels.Nodes[shown[i]].Seed].Dot, level);
          const PlanePoint b = Scaled(points[levels.Nodes[shown[j]].Seed].Dot, level);
          // Nothing is merged at the top level, so points of the pile may lie closer there than
          // the spacing.
          if (level == top) continue;
          ASSERT_GT(std::hypot(a.X - b.X, a.Y - b.Y), kMarkerSpacing)
              << fixture.Name << " at level " << level << ": nodes " << shown[i] << " and " << shown[j];
        }
      for (std::uint32_t point = 0; point < points.size(); ++point) {
        if (levels.LabelLevel[point] > level) continue;
        ASSERT_EQ(levels.Nodes[point].Low <= level, true) << "a callsign shows only with its dot";
        const PlanePoint dot = Scaled(points[point].Dot, level);
        const double left = dot.X - points[point].LabelWidth / 2, right = dot.X + points[point].LabelWidth / 2;
        // This top is the label's upper edge and hides the level number of the same name up to the
        // end of the loop body.
        const double top = dot.Y + kBox.Gap, bottom = top + kBox.Height;
        for (const std::uint32_t node : shown) {
          if (node == point) continue;
          const PlanePoint c = Scaled(points[levels.Nodes[node].Seed].Dot, level);
          const double radius = levels.Nodes[node].Count > 1 ? kMarkerRadius : kBox.DotRadius;
          // Clamping the centre to the box gives the box's nearest point. For a label from -20 to
          // 20, a centre at X 30 gives dx 10 and one at X 5 gives 0.
          const double dx = c.X - std::clamp(c.X, left, right), dy = c.Y - std::clamp(c.Y, top, bottom);
          // Touching is allowed; the small allowance absorbs rounding.
          ASSERT_GE(dx * dx + dy * dy, radius * radius - 1e-6)
              << fixture.Name << " at level " << level << ": the callsign of " << point << " covers node " << node;
        }
        for (std::uint32_t other = point + 1; other < points.size(); ++other) {
          if (levels.LabelLevel[other] > level) continue;
          const PlanePoint o = Scaled(points[other].Dot, level);
          // Labels are centred on their dots, so widths of 40 and 60 need 50 pixels between the
          // dots across, or one label height down.
          const bool apart = std::abs(o.X - dot.X) >= (points[point].LabelWidth + points[other].LabelWidth) / 2 ||
                             std::abs(o.Y - dot.Y) >= kBox.Height;
          ASSERT_TRUE(apart) << fixture.Name << " at level " << level << ": callsigns " << point << " and " << other;
        }
      }
    }
    // Without a merge the checks of marker spacing and radius would prove nothing.
    EXPECT_TRUE(merged) << fixture.Name << ": no level merges anything";
    for (std::uint32_t point = 0; point < points.size(); ++point)
      EXPECT_EQ(levels.Nodes[point].High, top) << "every point stands alone at the top";
  }
}

// The point of highest priority keeps its place at every level: the marker
// that takes it in is its own.
TEST(BuildMarkerLevels, ThePointOfHighestPriorityIsAlwaysAMarkersPlace) {
  const std::vector<MarkedPoint> points = Scatter(1500, 60, 11);
  std::vector<std::uint32_t> priority = InOrder(points.size());
  // Puts point 777 first in the order and point 0 in its old place, so the list still names each
  // point once.
  std::swap(priority[0], priority[777]);
  const MarkerLevels levels = BuildMarkerLevels(points, priority, 10, kBox);
  for (int level = 0; level <= 10; ++level)
    EXPECT_EQ(levels.Nodes[NodeOf(levels, 777, level)].Seed, 777u) << "level " << level;
  EXPECT_EQ(levels.Nodes[NodeOf(levels, 777, 0)].Count, points.size()) << "at the lowest level one marker holds all";
}

// Points far apart stay alone, and their callsigns show from the lowest level.
TEST(BuildMarkerLevels, PointsFarApartStayAloneWithTheirCallsigns) {
  // Neighbours are 400 pixels apart, far enough to stay clear even when zoomed out to level 0.
  const std::vector<MarkedPoint> points = {{{0, 0}, 40}, {{400, 0}, 40}, {{0, 400}, 40}};
  const MarkerLevels levels = BuildMarkerLevels(points, InOrder(3), 6, kBox);
  EXPECT_EQ(levels.Nodes.size(), 3u);
  for (std::uint32_t point = 0; point < 3; ++point) {
    EXPECT_EQ(levels.Nodes[point].Low, 0) << point;
    EXPECT_EQ(levels.LabelLevel[point], 0) << point;
  }
}

}  // namespace
