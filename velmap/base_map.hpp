#pragma once
// The land and the borders between countries that the picture draws under
// the network: Natural Earth's, at 1:110m for the world as a whole and 1:50m
// zoomed in, shipped with velmap (velmap/base_map/natural_earth.txt, made by
// scripts/convert_base_map.js).
#include <vector>

#include "map_projection.hpp"

struct BaseMapScale {
  int Scale = 0;                                  // 110 or 50: millions
  std::vector<std::vector<GeoPosition>> Land;     // rings; their outlines are the coasts
  std::vector<std::vector<GeoPosition>> Borders;  // lines
};

// Both scales, the coarser first; read from the embedded data once.
const std::vector<BaseMapScale>& NaturalEarth();

// One scale as the picture draws it, in pixels of the opening view, shown
// from `fromZoom` up to (not including) `toZoom`.
struct BaseMapLevel {
  double FromZoom = 0, ToZoom = 0;
  std::vector<std::vector<PlanePoint>> Land, Borders;
};

// The scales for the map's frame: points far outside the frame drawn on its
// widened edge, which keeps the land's shape inside, and points too close to
// tell apart at the level's zooms left out.
std::vector<BaseMapLevel> LayOutBaseMap(const MapFrame& frame);
