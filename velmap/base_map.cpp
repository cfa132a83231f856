#include "base_map.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "box_clip.hpp"
#include "embedded_text.hpp"

// The converted data, embedded at build time in pieces: the world's scales,
// and 1:10m on its own.
extern const std::string_view kNaturalEarthText[];
extern const std::size_t kNaturalEarthTextCount;
extern const std::string_view kNaturalEarthFineText[];
extern const std::size_t kNaturalEarthFineTextCount;

namespace {

// The web-map zoom (the world 256 * 2^zoom pixels wide) up to which 1:110m
// serves.
constexpr double kCoarseUpToWebZoom = 4.5;
// 1:10m replaces 1:50m once a degree of latitude spans this many pixels:
// half of 1:10m's coast points lie 1.7 km (0.015 degrees) or more from
// 1:50m's coast, a quarter 3.8 km or more (measured over the world's
// coasts), and from here on the smaller of those gaps spans a pixel.
constexpr double kFinePixelsPerDegree = 64;
// 1:10m covers the stations' extent widened by this many pixels at the zoom
// from which it shows: half of a view 1000 pixels wide, so that a view
// centred on any station at that zoom or closer stays clear of the edge
// where 1:10m ends.
constexpr double kAreaMarginPixels = 500;
// 1:10m, the finest scale, shows at every zoom beyond its first, so its
// points are thinned only as far as a street map at a degree of this many
// pixels (web zoom 11 or so) could tell them apart: half a thousandth of a
// degree, within the data's own rounding.
constexpr double kFinestPixelsPerDegree = 1024;
// Points are kept this far apart, in screen pixels, at the zoom from which
// their scale shows.
constexpr double kLeastStep = 0.5;
// A scale that serves only below this zoom of the opening view is left out,
// and one that starts below it shows from the start.
constexpr double kLeastZoom = 0.125;
constexpr double kNoEnd = std::numeric_limits<double>::infinity();

GeoBounds BoundsOf(const std::vector<GeoPosition>& points) {
  GeoBounds bounds{kNoEnd, kNoEnd, -kNoEnd, -kNoEnd};
  for (const GeoPosition& point : points) {
    bounds.South = std::min(bounds.South, point.Latitude);
    bounds.North = std::max(bounds.North, point.Latitude);
    bounds.West = std::min(bounds.West, point.Longitude);
    bounds.East = std::max(bounds.East, point.Longitude);
  }
  return bounds;
}

BaseMapLine ReadLine(std::string_view values, double unitsPerDegree) {
  std::vector<GeoPosition> points;
  long x = 0, y = 0;
  bool haveX = false;
  long first = 0;
  const char* at = values.data();
  const char* end = values.data() + values.size();
  while (at < end) {
    while (at < end && *at == ' ') ++at;
    long value = 0;
    const auto result = std::from_chars(at, end, value);
    if (result.ec != std::errc{}) break;
    at = result.ptr;
    if (!haveX) {
      first = value;
      haveX = true;
      continue;
    }
    x = points.empty() ? first : x + first;
    y = points.empty() ? value : y + value;
    haveX = false;
    points.push_back({static_cast<double>(y) / unitsPerDegree, static_cast<double>(x) / unitsPerDegree});
  }
  const GeoBounds bounds = BoundsOf(points);
  return {std::move(points), bounds};
}

// Each "scale MILLIONS UNITS" line opens a scale whose points are in UNITS
// a degree.
void ReadScales(std::vector<BaseMapScale>& scales, const std::string& whole) {
  std::string_view text = whole;
  double unitsPerDegree = 1;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with("scale ")) {
      scales.emplace_back();
      const char* lineEnd = line.data() + line.size();
      const auto scale = std::from_chars(line.data() + 6, lineEnd, scales.back().Scale);
      int units = 0;
      if (scale.ptr < lineEnd) std::from_chars(scale.ptr + 1, lineEnd, units);
      unitsPerDegree = units > 0 ? units : 1;
    } else if (!scales.empty() && line.starts_with("land ")) {
      scales.back().Land.push_back(ReadLine(line.substr(5), unitsPerDegree));
    } else if (!scales.empty() && line.starts_with("lake ")) {
      scales.back().Lakes.push_back(ReadLine(line.substr(5), unitsPerDegree));
    } else if (!scales.empty() && line.starts_with("border ")) {
      scales.back().Borders.push_back(ReadLine(line.substr(7), unitsPerDegree));
    }
  }
}

std::vector<BaseMapScale> ReadNaturalEarth() {
  std::vector<BaseMapScale> scales;
  ReadScales(scales, WholeText(kNaturalEarthText, kNaturalEarthTextCount));
  ReadScales(scales, WholeText(kNaturalEarthFineText, kNaturalEarthFineTextCount));
  return scales;
}

// A ring or a line moves as one by the whole turns that take its middle into
// the frame's turn, so that one beyond the antimeridian keeps its shape.
double LineShift(const MapFrame& frame, GeoBounds bounds) { return FrameShift(frame, (bounds.West + bounds.East) / 2); }

std::vector<PlanePoint> Placed(const MapFrame& frame, const BaseMapLine& line, PlaneBox box, double step) {
  std::vector<PlanePoint> placed;
  const double shift = LineShift(frame, line.Bounds);
  for (const GeoPosition& point : line.Points) {
    PlanePoint p = ProjectUnwrapped(frame, {point.Latitude, point.Longitude + shift});
    p.X = std::clamp(p.X, box.Left, box.Right);
    p.Y = std::clamp(p.Y, box.Top, box.Bottom);
    if (!placed.empty() && std::abs(p.X - placed.back().X) < step && std::abs(p.Y - placed.back().Y) < step) continue;
    placed.push_back(p);
  }
  return placed;
}

PlaneBox Projected(const MapFrame& frame, GeoBounds bounds) {
  const double shift = LineShift(frame, bounds);
  const PlanePoint northWest = ProjectUnwrapped(frame, {bounds.North, bounds.West + shift});
  const PlanePoint southEast = ProjectUnwrapped(frame, {bounds.South, bounds.East + shift});
  return {northWest.X, northWest.Y, southEast.X, southEast.Y};
}

bool Apart(PlaneBox a, PlaneBox b) {
  return a.Right < b.Left || b.Right < a.Left || a.Bottom < b.Top || b.Bottom < a.Top;
}

bool Within(PlaneBox inner, PlaneBox outer) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
         inner.Bottom <= outer.Bottom;
}

// The stations' extent (the frame's turn of the world already runs the short
// way round it, over the antimeridian where the widest gap between the
// stations lies elsewhere), widened by `margin` pixels: a box and its copies
// one world's width either side, each cut to `within`. None when no station
// is on the map.
std::vector<PlaneBox> NetworkArea(const MapFrame& frame, const std::vector<StationPlace>& places, PlaneBox within,
                                  double margin) {
  double west = kNoEnd, east = -kNoEnd, top = kNoEnd, bottom = -kNoEnd;
  for (const StationPlace& place : places) {
    if (!place.OnMap) continue;
    west = std::min(west, place.Dot.X);
    east = std::max(east, place.Dot.X);
    top = std::min(top, place.Dot.Y);
    bottom = std::max(bottom, place.Dot.Y);
  }
  if (west > east) return {};
  const double world = WorldWidth(frame);
  west -= margin;
  east += margin;
  top = std::max(top - margin, within.Top);
  bottom = std::min(bottom + margin, within.Bottom);
  if (east - west >= world) return {{within.Left, top, within.Right, bottom}};
  std::vector<PlaneBox> area;
  for (const double shift : {-world, 0.0, world}) {
    const PlaneBox box{std::max(west + shift, within.Left), top, std::min(east + shift, within.Right), bottom};
    if (box.Left < box.Right && box.Top < box.Bottom) area.push_back(box);
  }
  return area;
}

// Which part of a scale a level draws.
enum class Part { Whole, InsideArea, OutsideArea };

struct LevelPlan {
  const BaseMapScale* Scale = nullptr;
  double FromZoom = 0, ToZoom = 0;
  double StepZoom = 1;  // at which its points are kept kLeastStep apart
  Part Drawn = Part::Whole;
};

// The pieces of a ring or line that the part holds; `bounds` are its own.
template <typename Clip>
std::vector<std::vector<PlanePoint>> PiecesOf(std::vector<PlanePoint> placed, PlaneBox bounds,
                                              const std::vector<PlaneBox>& area, Part drawn, Clip clip) {
  std::vector<std::vector<PlanePoint>> pieces;
  if (drawn == Part::Whole) {
    pieces.push_back(std::move(placed));
  } else if (drawn == Part::InsideArea) {
    for (const PlaneBox& box : area) {
      if (Apart(bounds, box)) continue;
      if (Within(bounds, box)) {
        pieces.push_back(placed);
        continue;
      }
      for (auto& piece : clip(placed, box, BoxSide::Inside)) pieces.push_back(std::move(piece));
    }
  } else {
    pieces.push_back(std::move(placed));
    for (const PlaneBox& box : area) {
      if (Apart(bounds, box)) continue;
      if (Within(bounds, box)) return {};
      std::vector<std::vector<PlanePoint>> outside;
      for (const auto& piece : pieces)
        for (auto& part : clip(piece, box, BoxSide::Outside)) outside.push_back(std::move(part));
      pieces = std::move(outside);
    }
  }
  return pieces;
}

// The frame widened by its own size on each side: the view never shows more.
PlaneBox WidenedFrame(const MapFrame& frame) {
  return {frame.Left - frame.Width, frame.Top - frame.Height, frame.Left + 2 * frame.Width,
          frame.Top + 2 * frame.Height};
}

// The cuts that a ring's outline may run along, as the x of vertical ones
// and the y of horizontal ones.
struct Cuts {
  std::vector<double> Xs, Ys;
};

bool OnCut(const std::vector<double>& cuts, double a, double b) {
  constexpr double kNear = 1e-6;  // a clipped point's distance from its edge
  return std::any_of(cuts.begin(), cuts.end(),
                     [&](double cut) { return std::abs(a - cut) < kNear && std::abs(b - cut) < kNear; });
}

// The outline of a ring as the lines between the segments that run along a
// cut; false, adding nothing, when none does.
bool AddShores(const std::vector<PlanePoint>& ring, const Cuts& cuts, std::vector<std::vector<PlanePoint>>& shores) {
  const std::size_t n = ring.size();
  const auto cut = [&](std::size_t i) {
    const PlanePoint a = ring[i], b = ring[(i + 1) % n];
    return OnCut(cuts.Xs, a.X, b.X) || OnCut(cuts.Ys, a.Y, b.Y);
  };
  std::size_t first = 0;
  while (first < n && !cut(first)) ++first;
  if (first == n) return false;
  std::vector<PlanePoint> shore;
  for (std::size_t k = 1; k <= n; ++k) {
    const std::size_t i = (first + k) % n;
    if (cut(i)) {
      if (shore.size() >= 2) shores.push_back(std::move(shore));
      shore.clear();
      continue;
    }
    if (shore.empty()) shore.push_back(ring[i]);
    shore.push_back(ring[(i + 1) % n]);
  }
  if (shore.size() >= 2) shores.push_back(std::move(shore));
  return true;
}

BaseMapLevel LaidOutLevel(const MapFrame& frame, const LevelPlan& plan, const std::vector<PlaneBox>& area) {
  const PlaneBox box = WidenedFrame(frame);
  const double step = kLeastStep / std::max(plan.StepZoom, 1.0);
  const auto shows = [&](PlaneBox bounds) {
    if (Apart(bounds, box)) return false;
    if (plan.Drawn != Part::InsideArea) return true;
    return std::any_of(area.begin(), area.end(), [&](PlaneBox part) { return !Apart(bounds, part); });
  };
  BaseMapLevel level;
  level.Scale = plan.Scale->Scale;
  level.FromZoom = plan.FromZoom;
  level.ToZoom = plan.ToZoom;
  level.Step = step;
  Cuts cuts{{box.Left, box.Right}, {box.Top, box.Bottom}};
  for (const PlaneBox& part : area) {
    cuts.Xs.insert(cuts.Xs.end(), {part.Left, part.Right});
    cuts.Ys.insert(cuts.Ys.end(), {part.Top, part.Bottom});
  }
  for (const double latitude : {-90.0, 90.0}) cuts.Ys.push_back(ProjectUnwrapped(frame, {latitude, 0}).Y);
  const std::size_t sharedCuts = cuts.Xs.size();
  using Rings = std::vector<std::vector<PlanePoint>>;
  const auto addRings = [&](const std::vector<BaseMapLine>& rings, Rings& whole, Rings& parts) {
    for (const BaseMapLine& ring : rings) {
      const PlaneBox bounds = Projected(frame, ring.Bounds);
      if (!shows(bounds)) continue;
      cuts.Xs.resize(sharedCuts);
      const double shift = LineShift(frame, ring.Bounds);
      for (const double meridian : {-180.0, 180.0}) cuts.Xs.push_back(ProjectUnwrapped(frame, {0, meridian + shift}).X);
      for (auto& placed : PiecesOf(Placed(frame, ring, box, step), bounds, area, plan.Drawn, ClipRing)) {
        const auto [left, right] =
            std::minmax_element(placed.begin(), placed.end(), [](PlanePoint a, PlanePoint b) { return a.X < b.X; });
        const auto [top, bottom] =
            std::minmax_element(placed.begin(), placed.end(), [](PlanePoint a, PlanePoint b) { return a.Y < b.Y; });
        // A ring that lies wholly on one edge of the box is outside the view.
        if (placed.size() >= 3 && right->X - left->X > step && bottom->Y - top->Y > step)
          (AddShores(placed, cuts, level.Coasts) ? parts : whole).push_back(std::move(placed));
      }
    }
  };
  addRings(plan.Scale->Land, level.Land, level.LandParts);
  addRings(plan.Scale->Lakes, level.Lakes, level.LakeParts);
  for (const BaseMapLine& line : plan.Scale->Borders) {
    const PlaneBox bounds = Projected(frame, line.Bounds);
    if (!shows(bounds)) continue;
    for (auto& placed : PiecesOf(Placed(frame, line, box, step), bounds, area, plan.Drawn, ClipLine)) {
      const bool inside = std::any_of(placed.begin(), placed.end(), [&](PlanePoint p) {
        return p.X > box.Left && p.X < box.Right && p.Y > box.Top && p.Y < box.Bottom;
      });
      if (inside && placed.size() >= 2) level.Borders.push_back(std::move(placed));
    }
  }
  return level;
}

}  // namespace

const std::vector<BaseMapScale>& NaturalEarth() {
  static const std::vector<BaseMapScale> kScales = ReadNaturalEarth();
  return kScales;
}

std::vector<BaseMapLevel> LayOutBaseMap(const MapFrame& frame, const std::vector<StationPlace>& places) {
  const std::vector<BaseMapScale>& scales = NaturalEarth();
  std::vector<BaseMapLevel> levels;
  if (scales.size() < 3) return levels;
  const double mediumZoom = 256 * std::exp2(kCoarseUpToWebZoom) / WorldWidth(frame);
  const double fineZoom = std::max(kFinePixelsPerDegree / frame.PixelsPerDegree, mediumZoom);
  const std::vector<PlaneBox> area =
      NetworkArea(frame, places, WidenedFrame(frame), kAreaMarginPixels / std::max(fineZoom, 1.0));
  std::vector<LevelPlan> plans{{&scales[0], 0, mediumZoom, 0, Part::Whole},
                               {&scales[1], mediumZoom, area.empty() ? kNoEnd : fineZoom, mediumZoom, Part::Whole}};
  if (!area.empty()) {
    plans.push_back({&scales[1], fineZoom, kNoEnd, mediumZoom, Part::OutsideArea});
    plans.push_back({&scales[2], fineZoom, kNoEnd, kFinestPixelsPerDegree / frame.PixelsPerDegree, Part::InsideArea});
  }
  for (LevelPlan& plan : plans) {
    if (plan.FromZoom <= kLeastZoom) plan.FromZoom = 0;
    if (plan.ToZoom <= kLeastZoom || plan.FromZoom >= plan.ToZoom) continue;
    BaseMapLevel level = LaidOutLevel(frame, plan, area);
    if (!level.Land.empty() || !level.LandParts.empty() || !level.Borders.empty()) levels.push_back(std::move(level));
  }
  return levels;
}
