#include "base_map.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "embedded_text.hpp"

// The converted data, embedded at build time in pieces.
extern const std::string_view kNaturalEarthText[];
extern const std::size_t kNaturalEarthTextCount;

namespace {

// The web-map zoom (the world 256 * 2^zoom pixels wide) up to which the
// coarser scale serves.
constexpr double kCoarseUpToWebZoom = 4.5;
// Points are kept this far apart, in screen pixels, at the zoom
// from which their scale shows.
constexpr double kLeastStep = 0.5;

std::vector<GeoPosition> ReadPoints(std::string_view values) {
  std::vector<GeoPosition> points;
  long x = 0, y = 0;
  bool haveX = false;
  long first = 0;
  std::size_t count = 0;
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
    x = count == 0 ? first : x + first;
    y = count == 0 ? value : y + value;
    ++count;
    haveX = false;
    points.push_back({static_cast<double>(y) / 100, static_cast<double>(x) / 100});
  }
  return points;
}

std::vector<BaseMapScale> ReadNaturalEarth() {
  std::vector<BaseMapScale> scales;
  const std::string whole = WholeText(kNaturalEarthText, kNaturalEarthTextCount);
  std::string_view text = whole;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with("scale ")) {
      scales.emplace_back();
      std::from_chars(line.data() + 6, line.data() + line.size(), scales.back().Scale);
    } else if (!scales.empty() && line.starts_with("land ")) {
      scales.back().Land.push_back(ReadPoints(line.substr(5)));
    } else if (!scales.empty() && line.starts_with("border ")) {
      scales.back().Borders.push_back(ReadPoints(line.substr(7)));
    }
  }
  return scales;
}

struct Box {
  double Left, Top, Right, Bottom;
};

// A ring or a line moves as one by the whole turns that take its middle into
// the frame's turn, so that one beyond the antimeridian keeps its shape.
double LineShift(const MapFrame& frame, const std::vector<GeoPosition>& points) {
  if (points.empty()) return 0;
  const auto [west, east] = std::minmax_element(points.begin(), points.end(),
                                                [](GeoPosition a, GeoPosition b) { return a.Longitude < b.Longitude; });
  return FrameShift(frame, (west->Longitude + east->Longitude) / 2);
}

std::vector<PlanePoint> Placed(const MapFrame& frame, const std::vector<GeoPosition>& points, Box box, double step) {
  std::vector<PlanePoint> placed;
  const double shift = LineShift(frame, points);
  for (const GeoPosition& point : points) {
    PlanePoint p = ProjectUnwrapped(frame, {point.Latitude, point.Longitude + shift});
    p.X = std::clamp(p.X, box.Left, box.Right);
    p.Y = std::clamp(p.Y, box.Top, box.Bottom);
    if (!placed.empty() && std::abs(p.X - placed.back().X) < step && std::abs(p.Y - placed.back().Y) < step) continue;
    placed.push_back(p);
  }
  return placed;
}

void AddLevel(std::vector<BaseMapLevel>& levels, const MapFrame& frame, const BaseMapScale& scale, double fromZoom,
              double toZoom) {
  // The frame widened by its own size on each side: the view never shows more.
  const Box box{frame.Left - frame.Width, frame.Top - frame.Height, frame.Left + 2 * frame.Width,
                frame.Top + 2 * frame.Height};
  const double step = kLeastStep / std::max(fromZoom, 1.0);
  BaseMapLevel level;
  level.FromZoom = fromZoom;
  level.ToZoom = toZoom;
  for (const auto& ring : scale.Land) {
    std::vector<PlanePoint> placed = Placed(frame, ring, box, step);
    const auto [left, right] =
        std::minmax_element(placed.begin(), placed.end(), [](PlanePoint a, PlanePoint b) { return a.X < b.X; });
    const auto [top, bottom] =
        std::minmax_element(placed.begin(), placed.end(), [](PlanePoint a, PlanePoint b) { return a.Y < b.Y; });
    // A ring that lies wholly on one edge of the box is outside the view.
    if (placed.size() >= 3 && right->X - left->X > step && bottom->Y - top->Y > step)
      level.Land.push_back(std::move(placed));
  }
  for (const auto& line : scale.Borders) {
    bool inside = false;
    const double shift = LineShift(frame, line);
    for (const GeoPosition& point : line) {
      const PlanePoint p = ProjectUnwrapped(frame, {point.Latitude, point.Longitude + shift});
      inside = inside || (p.X > box.Left && p.X < box.Right && p.Y > box.Top && p.Y < box.Bottom);
    }
    if (inside) level.Borders.push_back(Placed(frame, line, box, step));
  }
  levels.push_back(std::move(level));
}

}  // namespace

const std::vector<BaseMapScale>& NaturalEarth() {
  static const std::vector<BaseMapScale> kScales = ReadNaturalEarth();
  return kScales;
}

std::vector<BaseMapLevel> LayOutBaseMap(const MapFrame& frame) {
  const std::vector<BaseMapScale>& scales = NaturalEarth();
  std::vector<BaseMapLevel> levels;
  if (scales.size() < 2) return levels;
  const double switchZoom = 256 * std::exp2(kCoarseUpToWebZoom) / WorldWidth(frame);
  constexpr double kNoEnd = std::numeric_limits<double>::infinity();
  if (switchZoom > 0.125) AddLevel(levels, frame, scales.front(), 0, switchZoom);
  AddLevel(levels, frame, scales.back(), switchZoom > 0.125 ? switchZoom : 0, kNoEnd);
  return levels;
}
