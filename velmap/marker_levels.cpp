#include "marker_levels.hpp"

#include <algorithm>
#include <cmath>

#include "spatial_grid.hpp"

namespace {

PlanePoint At(const std::vector<MarkedPoint>& points, std::uint32_t point, double zoom) {
  return {points[point].dot.x * zoom, points[point].dot.y * zoom};
}

// Takes the nodes of the level above, `shown`, in their order, and returns
// those of `level`: each free node takes in the free nodes near it.
std::vector<std::uint32_t> MergeLevel(MarkerLevels& levels, const std::vector<MarkedPoint>& points,
                                      const std::vector<std::uint32_t>& shown, int level, PointGrid& grid) {
  const double zoom = LevelZoom(level);
  grid.Start(kMarkerSpacing, shown.size());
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
void PlaceLabels(MarkerLevels& levels, const std::vector<MarkedPoint>& points, const std::vector<std::uint32_t>& shown,
                 std::vector<std::uint32_t>& candidates, int level, LabelBox box, PointGrid& nodeGrid,
                 PointGrid& labelGrid, double widest) {
  const double zoom = LevelZoom(level);
  nodeGrid.Start(kMarkerSpacing, shown.size());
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
    const Box label{dot.x - points[point].labelWidth / 2, dot.y + box.gap, dot.x + points[point].labelWidth / 2,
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
      labelGrid.VisitNear(label.left - widest, label.top - box.height, label.right, label.bottom,
                          [&](std::uint32_t other) {
                            const Box& b = placed[other];
                            if (label.left < b.right && b.left < label.right && label.top < b.bottom &&
                                b.top < label.bottom)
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
  MarkerLevels levels;
  levels.top = top;
  levels.nodes.resize(points.size());
  levels.labelLevel.assign(points.size(), kNoLevel);
  double widest = 1;
  for (std::uint32_t k = 0; k < points.size(); ++k) {
    levels.nodes[k].seed = k;
    levels.nodes[k].low = levels.nodes[k].high = static_cast<std::uint8_t>(top);
    widest = std::max(widest, points[k].labelWidth);
  }
  PointGrid nodeGrid, labelGrid;
  std::vector<std::uint32_t> shown = priority, candidates = priority;
  PlaceLabels(levels, points, shown, candidates, top, box, nodeGrid, labelGrid, widest);
  for (int level = top - 1; level >= 0; --level) {
    shown = MergeLevel(levels, points, shown, level, nodeGrid);
    PlaceLabels(levels, points, shown, candidates, level, box, nodeGrid, labelGrid, widest);
  }
  return levels;
}
