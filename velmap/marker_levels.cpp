#include "marker_levels.hpp"

#include <algorithm>
#include <cmath>

#include "spatial_grid.hpp"

namespace {

// The points in order of priority, each known by its rank in it: the work
// walks them in that order, so their data lies side by side.
struct Ranked {
  std::vector<PlanePoint> dot;
  std::vector<double> labelWidth;
};

PlanePoint At(const Ranked& points, std::uint32_t rank, double zoom) {
  return {points.dot[rank].x * zoom, points.dot[rank].y * zoom};
}

// Takes the nodes of the level above, `shown`, in their order, and returns
// those of `level`: each free node takes in the free nodes near it.
std::vector<std::uint32_t> MergeLevel(MarkerLevels& levels, const Ranked& points,
                                      const std::vector<std::uint32_t>& shown, int level, PointGrid& grid) {
  const double zoom = LevelZoom(level);
  grid.Start(3 * kMarkerSpacing, shown.size());
  for (std::uint32_t k = 0; k < shown.size(); ++k) grid.Add(k, At(points, levels.nodes[shown[k]].seed, zoom));
  std::vector<bool> taken(shown.size(), false);
  std::vector<std::uint32_t> next;
  std::vector<std::uint32_t> near;
  for (std::uint32_t k = 0; k < shown.size(); ++k) {
    if (taken[k]) continue;
    taken[k] = true;
    const std::uint32_t node = shown[k];
    const PlanePoint centre = At(points, levels.nodes[node].seed, zoom);
    near.clear();
    grid.VisitNear(centre.x - kMarkerSpacing, centre.y - kMarkerSpacing, centre.x + kMarkerSpacing,
                   centre.y + kMarkerSpacing, [&](std::uint32_t other) {
                     if (taken[other]) return;
                     const PlanePoint p = At(points, levels.nodes[shown[other]].seed, zoom);
                     if (std::hypot(p.x - centre.x, p.y - centre.y) > kMarkerSpacing) return;
                     taken[other] = true;
                     near.push_back(shown[other]);
                   });
    if (near.empty()) {
      levels.nodes[node].low = static_cast<std::uint8_t>(level);
      next.push_back(node);
      continue;
    }
    const auto marker = static_cast<std::int32_t>(levels.nodes.size());
    MarkerNode merged;
    merged.low = merged.high = static_cast<std::uint8_t>(level);
    merged.seed = levels.nodes[node].seed;
    merged.count = levels.nodes[node].count;
    levels.nodes[node].parent = marker;
    for (const std::uint32_t other : near) {
      merged.count += levels.nodes[other].count;
      levels.nodes[other].parent = marker;
    }
    levels.nodes.push_back(merged);
    next.push_back(static_cast<std::uint32_t>(marker));
  }
  return next;
}

// Of the callsigns shown at the level above, `candidates` in order of
// priority, those that still fit at `level` among its nodes `shown`.
void PlaceLabels(MarkerLevels& levels, const Ranked& points, const std::vector<std::uint32_t>& shown,
                 std::vector<std::uint32_t>& candidates, int level, LabelBox box, PointGrid& nodeGrid,
                 PointGrid& labelGrid, double widest) {
  const double zoom = LevelZoom(level);
  nodeGrid.Start(3 * kMarkerSpacing, shown.size());
  for (const std::uint32_t node : shown) nodeGrid.Add(node, At(points, levels.nodes[node].seed, zoom));
  struct Box {
    double left, top, right, bottom;
  };
  std::vector<Box> placed;
  labelGrid.Start(std::max(widest, box.height), candidates.size());
  std::vector<std::uint32_t> kept;
  for (const std::uint32_t point : candidates) {
    if (levels.nodes[point].low > level) continue;  // inside a marker here
    const PlanePoint dot = At(points, point, zoom);
    const Box label{dot.x - points.labelWidth[point] / 2, dot.y + box.gap, dot.x + points.labelWidth[point] / 2,
                    dot.y + box.gap + box.height};
    bool free = true;
    nodeGrid.VisitNear(label.left - kMarkerRadius, label.top - kMarkerRadius, label.right + kMarkerRadius,
                       label.bottom + kMarkerRadius, [&](std::uint32_t node) {
                         if (!free || node == point) return;
                         const MarkerNode& other = levels.nodes[node];
                         const double radius = other.count > 1 ? kMarkerRadius : box.dotRadius;
                         const PlanePoint c = At(points, other.seed, zoom);
                         const double dx = c.x - std::clamp(c.x, label.left, label.right);
                         const double dy = c.y - std::clamp(c.y, label.top, label.bottom);
                         if (dx * dx + dy * dy < radius * radius) free = false;
                       });
    if (free)
      labelGrid.VisitNear(
          label.left - widest, label.top - box.height, label.right, label.bottom, [&](std::uint32_t other) {
            const Box& b = placed[other];
            if (label.left < b.right && b.left < label.right && label.top < b.bottom && b.top < label.bottom)
              free = false;
          });
    if (!free) continue;
    labelGrid.Add(static_cast<std::uint32_t>(placed.size()), {label.left, label.top});
    placed.push_back(label);
    levels.labelLevel[point] = static_cast<std::uint8_t>(level);
    kept.push_back(point);
  }
  candidates.swap(kept);
}

}  // namespace

double LevelZoom(int level) { return std::ldexp(1.0, level - kLevelsBelowOpening); }

MarkerLevels BuildMarkerLevels(const std::vector<MarkedPoint>& points, const std::vector<std::uint32_t>& priority,
                               int top, LabelBox box) {
  // The levels are made over the points' ranks, then told by the points' own numbers.
  const auto count = static_cast<std::uint32_t>(points.size());
  Ranked ranked;
  ranked.dot.resize(count);
  ranked.labelWidth.resize(count);
  double widest = 1;
  for (std::uint32_t rank = 0; rank < count; ++rank) {
    ranked.dot[rank] = points[priority[rank]].dot;
    ranked.labelWidth[rank] = points[priority[rank]].labelWidth;
    widest = std::max(widest, ranked.labelWidth[rank]);
  }
  MarkerLevels levels;
  levels.top = top;
  levels.nodes.resize(count);
  levels.labelLevel.assign(count, kNoLevel);
  for (std::uint32_t rank = 0; rank < count; ++rank) {
    levels.nodes[rank].seed = rank;
    levels.nodes[rank].low = levels.nodes[rank].high = static_cast<std::uint8_t>(top);
  }
  PointGrid nodeGrid, labelGrid;
  std::vector<std::uint32_t> shown(count);
  for (std::uint32_t rank = 0; rank < count; ++rank) shown[rank] = rank;
  std::vector<std::uint32_t> candidates = shown;
  PlaceLabels(levels, ranked, shown, candidates, top, box, nodeGrid, labelGrid, widest);
  for (int level = top - 1; level >= 0; --level) {
    shown = MergeLevel(levels, ranked, shown, level, nodeGrid);
    PlaceLabels(levels, ranked, shown, candidates, level, box, nodeGrid, labelGrid, widest);
  }

  // From ranks to the points' numbers: a station's node is its point's.
  const auto own = [&priority, count](std::uint32_t node) { return node < count ? priority[node] : node; };
  MarkerLevels told;
  told.top = top;
  told.nodes = levels.nodes;
  told.labelLevel.resize(count);
  for (std::uint32_t rank = 0; rank < count; ++rank) {
    told.nodes[priority[rank]] = levels.nodes[rank];
    told.labelLevel[priority[rank]] = levels.labelLevel[rank];
  }
  for (MarkerNode& node : told.nodes) {
    node.seed = priority[node.seed];
    if (node.parent >= 0) node.parent = static_cast<std::int32_t>(own(static_cast<std::uint32_t>(node.parent)));
  }
  return told;
}
