#pragma once
// The land and the borders between countries that the picture draws under
// the network: Natural Earth's, at 1:110m for the world as a whole, 1:50m
// zoomed in and 1:10m closer still about the stations, shipped with velmap
// (velmap/base_map/natural_earth.txt and natural_earth_10m.txt, made by
// scripts/convert_base_map.js).
#include <vector>

#include "map_projection.hpp"
#include "picture_layout.hpp"

struct GeoBounds {
  double South = 0, West = 0, North = 0, East = 0;
};

// A ring of land or a line of border, with the bounds of its points.
struct BaseMapLine {
  std::vector<GeoPosition> Points;
  GeoBounds Bounds;
};

struct BaseMapScale {
  int Scale = 0;                     // 110, 50 or 10: millions
  std::vector<BaseMapLine> Land;     // rings; their outlines are the coasts
  std::vector<BaseMapLine> Lakes;    // holes in the land's rings (the Caspian Sea), drawn over it as water
  std::vector<BaseMapLine> Borders;  // lines
};

// The three scales, the coarsest first; read from the embedded data once.
const std::vector<BaseMapScale>& NaturalEarth();

// One scale as the picture draws it, in pixels of the opening view, shown
// from `fromZoom` up to (not including) `toZoom`.
struct BaseMapLevel {
  int Scale = 0;  // of the scale it draws
  double FromZoom = 0, ToZoom = 0;
  double Step = 0;  // the least distance kept between two points, which their writing must keep
  // Rings of land and of lakes whose whole outline is shore, and rings
  // that run along a cut somewhere (the 180 degree meridian at which the
  // data splits the land, the edge of 1:10m's area, the edge beyond which
  // nothing is drawn), which no shore lies on: those are filled only, and
  // their shores are the lines of `Coasts`.
  std::vector<std::vector<PlanePoint>> Land, LandParts, Lakes, LakeParts;
  std::vector<std::vector<PlanePoint>> Coasts;
  std::vector<std::vector<PlanePoint>> Borders;
};

// The scales for the map's frame: points far outside the frame drawn on its
// widened edge, which keeps the land's shape inside, and points too close to
// tell apart at the level's zooms left out. 1:10m covers only the area
// about the stations placed on the map, cut along its edge, and replaces
// 1:50m there from the zoom at which 1:50m's coasts stray visibly.
std::vector<BaseMapLevel> LayOutBaseMap(const MapFrame& frame, const std::vector<StationPlace>& places);
