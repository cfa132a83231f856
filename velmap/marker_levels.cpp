/*
 * Builds the tree of markers from the closest zoom outwards. At the top level each point is a node
 * of its own; each level below halves the zoom, merges nodes that have come too near each other,
 * and then thins out the labels. MergeLevel has to run before PlaceLabels at a level, because the
 * labels depend on which points are still single there. All this works on ranks, and
 * BuildMarkerLevels translates the result to the points' numbers at the end. Nodes numbered below
 * the count of points are single points, those from it on are markers.
 */
#include "marker_levels.hpp"

#include <algorithm>
#include <cmath>

#include "spatial_grid.hpp"

namespace {

// The points in order of priority, each known by its rank in it: the work
// walks them in that order, so their data lies side by side.
struct Ranked {
  std::vector<PlanePoint> Dot;
  std::vector<double> LabelWidth;
};

PlanePoint At(const Ranked& points, std::uint32_t rank, double zoom) {
  return {points.Dot[rank].X * zoom, points.Dot[rank].Y * zoom};
}

// Takes the nodes of the level above, `shown`, in their order, and returns
// those of `level`: each free node takes in the free nodes near it.
std::vector<std::uint32_t> MergeLevel(MarkerLevels& levels, const Ranked& points,
                                      const std::vector<std::uint32_t>& shown, int level, PointGrid& grid) {
  const double zoom = LevelZoom(level);
  grid.Start(3 * kMarkerSpacing, shown.size());
  // The grid holds places in `shown`, not node numbers, so that a hit can index both `taken` and
  // `shown`.
  for (std::uint32_t k = 0; k < shown.size(); ++k) grid.Add(k, At(points, levels.Nodes[shown[k]].Seed, zoom));
  std::vector<bool> taken(shown.size(), false);
  std::vector<std::uint32_t> next;
  std::vector<std::uint32_t> near;
  for (std::uint32_t k = 0; k < shown.size(); ++k) {
    if (taken[k]) continue;
    // Marked before the search, or the node would find itself as its own neighbour.
    taken[k] = true;
    const std::uint32_t node = shown[k];
    const PlanePoint centre = At(points, levels.Nodes[node].Seed, zoom);
    near.clear();
    grid.VisitNear(centre.X - kMarkerSpacing, centre.Y - kMarkerSpacing, centre.X + kMarkerSpacing,
                   centre.Y + kMarkerSpacing, [&](std::uint32_t other) {
                     if (taken[other]) return;
                     const PlanePoint p = At(points, levels.Nodes[shown[other]].Seed, zoom);
                     // The grid is asked for a square; this cuts it to a circle. The distance is
                     // measured to the seed only, so a node near a neighbour but too far from the
                     // seed stays free.
                     if (std::hypot(p.X - centre.X, p.Y - centre.Y) > kMarkerSpacing) return;
                     taken[other] = true;
                     near.push_back(shown[other]);
                   });
    // A node with no neighbour lives on: its range of levels, Low to High, grows downwards by one.
    // A merged node keeps the Low of the level above, where its marker's range does not yet reach.
    if (near.empty()) {
      levels.Nodes[node].Low = static_cast<std::uint8_t>(level);
      next.push_back(node);
      continue;
    }
    const auto marker = static_cast<std::int32_t>(levels.Nodes.size());
    MarkerNode merged;
    merged.Low = merged.High = static_cast<std::uint8_t>(level);
    merged.Seed = levels.Nodes[node].Seed;
    merged.Count = levels.Nodes[node].Count;
    levels.Nodes[node].Parent = marker;
    // Counts are of points, not of nodes: a node of 3 that takes in nodes of 1 and 2 becomes a
    // marker of 6.
    for (const std::uint32_t other : near) {
      merged.Count += levels.Nodes[other].Count;
      levels.Nodes[other].Parent = marker;
    }
    levels.Nodes.push_back(merged);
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
  for (const std::uint32_t node : shown) nodeGrid.Add(node, At(points, levels.Nodes[node].Seed, zoom));
  struct Box {
    double Left, Top, Right, Bottom;
  };
  std::vector<Box> placed;
  labelGrid.Start(std::max(widest, box.Height), candidates.size());
  std::vector<std::uint32_t> kept;
  for (const std::uint32_t point : candidates) {
    // A point's rank is also its node's number. If the node was merged, its Low stayed above this
    // level.
    if (levels.Nodes[point].Low > level) continue;  // inside a marker here
    const PlanePoint dot = At(points, point, zoom);
    const Box label{dot.X - points.LabelWidth[point] / 2, dot.Y + box.Gap, dot.X + points.LabelWidth[point] / 2,
                    dot.Y + box.Gap + box.Height};
    bool free = true;
    // Nodes are filed by their centres, so the search reaches out by a marker's radius to find
    // circles that touch the label from outside.
    nodeGrid.VisitNear(label.Left - kMarkerRadius, label.Top - kMarkerRadius, label.Right + kMarkerRadius,
                       label.Bottom + kMarkerRadius, [&](std::uint32_t node) {
                         if (!free || node == point) return;
                         const MarkerNode& other = levels.Nodes[node];
                         const double radius = other.Count > 1 ? kMarkerRadius : box.DotRadius;
                         const PlanePoint c = At(points, other.Seed, zoom);
                         // Clamping gives the point of the box nearest to the centre. For a box
                         // from 10 to 50 across and 20 to 32 down and a centre at (60, 26), dx is
                         // 10 and dy 0; with a radius of 8 the label stays free, as 100 is not
                         // below 64.
                         const double dx = c.X - std::clamp(c.X, label.Left, label.Right);
                         const double dy = c.Y - std::clamp(c.Y, label.Top, label.Bottom);
                         if (dx * dx + dy * dy < radius * radius) free = false;
                       });
    // Labels are filed by their top-left corners. One that overlaps from the left or from above
    // starts at most `widest` or one height before this one, hence the wider search on those two
    // sides.
    if (free)
      labelGrid.VisitNear(
          label.Left - widest, label.Top - box.Height, label.Right, label.Bottom, [&](std::uint32_t other) {
            const Box& b = placed[other];
            if (label.Left < b.Right && b.Left < label.Right && label.Top < b.Bottom && b.Top < label.Bottom)
              free = false;
          });
    if (!free) continue;
    labelGrid.Add(static_cast<std::uint32_t>(placed.size()), {label.Left, label.Top});
    placed.push_back(label);
    levels.LabelLevel[point] = static_cast<std::uint8_t>(level);
    kept.push_back(point);
  }
  candidates.swap(kept);
}

}  // namespace

// Level kLevelsBelowOpening has zoom 1, the one above it 2 and the one below it 0.5.
double LevelZoom(int level) { return std::ldexp(1.0, level - kLevelsBelowOpening); }

// `priority` has to name each point once, and `top` has to fit into eight bits, as the levels are
// stored in bytes.
MarkerLevels BuildMarkerLevels(const std::vector<MarkedPoint>& points, const std::vector<std::uint32_t>& priority,
                               int top, LabelBox box) {
  // The levels are made over the points' ranks, then told by the points' own numbers.
  const auto count = static_cast<std::uint32_t>(points.size());
  Ranked ranked;
  ranked.Dot.resize(count);
  ranked.LabelWidth.resize(count);
  double widest = 1;
  for (std::uint32_t rank = 0; rank < count; ++rank) {
    ranked.Dot[rank] = points[priority[rank]].Dot;
    ranked.LabelWidth[rank] = points[priority[rank]].LabelWidth;
    widest = std::max(widest, ranked.LabelWidth[rank]);
  }
  MarkerLevels levels;
  levels.Top = top;
  levels.Nodes.resize(count);
  levels.LabelLevel.assign(count, kNoLevel);
  for (std::uint32_t rank = 0; rank < count; ++rank) {
    levels.Nodes[rank].Seed = rank;
    levels.Nodes[rank].Low = levels.Nodes[rank].High = static_cast<std::uint8_t>(top);
  }
  PointGrid nodeGrid, labelGrid;
  std::vector<std::uint32_t> shown(count);
  for (std::uint32_t rank = 0; rank < count; ++rank) shown[rank] = rank;
  std::vector<std::uint32_t> candidates = shown;
  // Nothing is merged at the top, so only the labels are placed.
  PlaceLabels(levels, ranked, shown, candidates, top, box, nodeGrid, labelGrid, widest);
  for (int level = top - 1; level >= 0; --level) {
    shown = MergeLevel(levels, ranked, shown, level, nodeGrid);
    PlaceLabels(levels, ranked, shown, candidates, level, box, nodeGrid, labelGrid, widest);
  }

  // From ranks to the points' numbers: a station's node is its point's.
  const auto own = [&priority, count](std::uint32_t node) { return node < count ? priority[node] : node; };
  MarkerLevels told;
  told.Top = top;
  // The copy brings the markers along at their own numbers; the loop then overwrites the points'
  // nodes, reading from `levels` so that none is lost while they change places.
  told.Nodes = levels.Nodes;
  told.LabelLevel.resize(count);
  for (std::uint32_t rank = 0; rank < count; ++rank) {
    told.Nodes[priority[rank]] = levels.Nodes[rank];
    told.LabelLevel[priority[rank]] = levels.LabelLevel[rank];
  }
  for (MarkerNode& node : told.Nodes) {
    // A seed is always a point's rank, even in a marker, so it can index `priority` directly. A
    // negative parent means that no marker took the node in.
    node.Seed = priority[node.Seed];
    if (node.Parent >= 0) node.Parent = static_cast<std::int32_t>(own(static_cast<std::uint32_t>(node.Parent)));
  }
  return told;
}
