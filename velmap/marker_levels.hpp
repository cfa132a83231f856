#pragma once
// What the map shows at each level of zoom: the stations' dots merged, level
// by level, into markers that stand for the stations near each other, and
// the callsigns that fit. Level l is drawn at zoom 2^(l - kLevelsBelowOpening)
// of the opening view, and at every zoom up to the next level's.
//
// The levels are made from the top down, as the fast web-map clustering
// does: at the top every station stands alone; each lower level takes the
// nodes (stations and markers) of the level above in order of priority and
// lets each one that is still free take in every free node within
// kMarkerSpacing screen pixels. A node keeps the place of the station it grew
// from, so no two nodes of a level are that close, and a marker never moves
// as the map zooms. A callsign shows at a level when it showed at the level
// above and its box meets no dot, no marker and no callsign of higher
// priority there; so zooming in never hides a callsign, and zooming between
// two levels only moves the boxes apart.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map_projection.hpp"

inline constexpr int kLevelsBelowOpening = 3;  // so that a small window still shows the whole map apart
inline constexpr double kMarkerRadius = 14;    // of a marker with its count, in screen pixels
inline constexpr double kMarkerSpacing = 2 * kMarkerRadius + 4;
inline constexpr std::uint8_t kNoLevel = 255;  // a callsign that never finds room

struct MarkedPoint {
  PlanePoint Dot;  // at the opening view
  double LabelWidth = 0;
};

struct LabelBox {
  double DotRadius = 0;  // a dot's, with its outline
  double Gap = 0;        // from the dot's centre down to the top of the label
  double Height = 0;
};

// A node is a station (the first nodes, one per point, in the points' order)
// or a marker (after them). It is shown at the levels low to high; below low
// it is part of its parent.
struct MarkerNode {
  std::int32_t Parent = -1;
  std::uint8_t Low = 0, High = 0;
  std::uint32_t Seed = 0;   // the point whose place it keeps
  std::uint32_t Count = 1;  // the points it stands for
};

struct MarkerLevels {
  int Top = 0;  // the highest level, at which every point stands alone
  std::vector<MarkerNode> Nodes;
  std::vector<std::uint8_t> LabelLevel;  // of each point: the lowest level that shows its callsign, or kNoLevel
};

double LevelZoom(int level);

// `priority` lists the points' indices, highest first (each once): they take
// in their neighbours first and their callsigns are placed first. `top`
// is at least kLevelsBelowOpening.
MarkerLevels BuildMarkerLevels(const std::vector<MarkedPoint>& points, const std::vector<std::uint32_t>& priority,
                               int top, LabelBox box);
