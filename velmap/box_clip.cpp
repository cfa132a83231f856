#include "box_clip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace {

// Of a segment from A to B: a part from A + Enter (B - A) to A + Leave (B - A).
struct Span {
  double Enter = 0, Leave = 1;
};

PlanePoint Along(PlanePoint a, PlanePoint b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// The part of the segment within the box, its edge included (Liang and
// Barsky's clipping of a segment by the box's four sides).
std::optional<Span> SpanInside(PlanePoint a, PlanePoint b, PlaneBox box) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const std::array<double, 4> toward{-dx, dx, -dy, dy};
  const std::array<double, 4> room{a.X - box.Left, box.Right - a.X, a.Y - box.Top, box.Bottom - a.Y};
  Span span;
  for (std::size_t side = 0; side < 4; ++side) {
    if (toward[side] == 0) {
      if (room[side] < 0) return std::nullopt;
      continue;
    }
    const double t = room[side] / toward[side];
    if (toward[side] < 0)
      span.Enter = std::max(span.Enter, t);
    else
      span.Leave = std::min(span.Leave, t);
  }
  if (span.Enter > span.Leave) return std::nullopt;
  return span;
}

// The parts of a segment on the side wanted, in their order along it: at
// most two, outside a box.
struct Spans {
  std::array<Span, 2> Parts;
  std::size_t Count = 0;
  const Span* begin() const { return Parts.data(); }
  const Span* end() const { return Parts.data() + Count; }
};

Spans SpansOnSide(PlanePoint a, PlanePoint b, PlaneBox box, BoxSide side) {
  const std::optional<Span> inside = SpanInside(a, b, box);
  Spans spans;
  if (side == BoxSide::Inside) {
    if (inside) spans.Parts[spans.Count++] = *inside;
  } else if (!inside) {
    spans.Parts[spans.Count++] = Span{};
  } else {
    if (inside->Enter > 0) spans.Parts[spans.Count++] = {0, inside->Enter};
    if (inside->Leave < 1) spans.Parts[spans.Count++] = {inside->Leave, 1};
  }
  return spans;
}

bool Same(PlanePoint a, PlanePoint b) { return a.X == b.X && a.Y == b.Y; }

// A stretch of the ring or line on the side wanted; its ends lie on the
// box's edge unless the stretch reaches the ring's or line's own first point.
struct Run {
  std::vector<PlanePoint> Points;
  bool FromFirstPoint = false;
};

// The stretches on the side wanted, walking the first `segments` segments
// of the points (a ring's last segment joins its last point to its first).
std::vector<Run> RunsOnSide(const std::vector<PlanePoint>& points, std::size_t segments, PlaneBox box, BoxSide side) {
  std::vector<Run> runs;
  bool atVertex = false;  // the last run goes on from the point the walk stands at
  for (std::size_t i = 0; i < segments; ++i) {
    const PlanePoint a = points[i], b = points[(i + 1) % points.size()];
    double at = atVertex ? 0 : -1;
    for (const Span& span : SpansOnSide(a, b, box, side)) {
      if (span.Enter != at) {
        runs.push_back({{Along(a, b, span.Enter)}, i == 0 && span.Enter == 0});
      }
      runs.back().Points.push_back(Along(a, b, span.Leave));
      at = span.Leave;
    }
    atVertex = at == 1;
  }
  // A ring's run that reaches its first point again goes on into its first run.
  if (segments == points.size() && atVertex && runs.size() > 1 && runs.front().FromFirstPoint) {
    Run& last = runs.back();
    last.Points.insert(last.Points.end(), runs.front().Points.begin() + 1, runs.front().Points.end());
    runs.front() = std::move(last);
    runs.pop_back();
  }
  // A run that only touches the edge at a point holds nothing.
  std::erase_if(runs, [](const Run& run) {
    return std::all_of(run.Points.begin(), run.Points.end(), [&](PlanePoint p) { return Same(p, run.Points.front()); });
  });
  return runs;
}

// Twice the ring's area, positive when it turns the way the box's edge runs
// from its top left corner to its top right.
double TurnedArea(const PlaneRing& ring) {
  double sum = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    sum += ring[j].X * ring[i].Y - ring[i].X * ring[j].Y;
  return sum;
}

bool Encloses(const PlaneRing& ring, PlanePoint at) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const PlanePoint a = ring[i], b = ring[j];
    if ((a.Y > at.Y) != (b.Y > at.Y) && at.X < (b.X - a.X) * (at.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
  }
  return inside;
}

// The box's corners in the order of its edge: 0 at the top left, 1 the top
// right, 2 the bottom right, 3 the bottom left.
PlanePoint Corner(PlaneBox box, int corner) {
  switch (corner) {
    case 0: return {box.Left, box.Top};
    case 1: return {box.Right, box.Top};
    case 2: return {box.Right, box.Bottom};
    default: return {box.Left, box.Bottom};
  }
}

// Where a point of the box's edge lies along it, from 0 to 4 as the corners.
double AlongEdge(PlanePoint p, PlaneBox box) {
  const double across = (p.X - box.Left) / (box.Right - box.Left);
  const double down = (p.Y - box.Top) / (box.Bottom - box.Top);
  const std::array<double, 4> away{std::abs(p.Y - box.Top), std::abs(p.X - box.Right), std::abs(p.Y - box.Bottom),
                                   std::abs(p.X - box.Left)};
  const auto nearest = std::min_element(away.begin(), away.end()) - away.begin();
  const std::array<double, 4> along{across, 1 + down, 3 - across, 4 - down};
  return std::clamp(along[static_cast<std::size_t>(nearest)], static_cast<double>(nearest),
                    static_cast<double>(nearest) + 1);
}

// How far the edge runs from `from` to `to`, going the way `turn` says.
double Ahead(double from, double to, int turn) {
  const double distance = std::fmod(turn > 0 ? to - from : from - to, 4.0);
  return distance < 0 ? distance + 4 : distance;
}

// The corners the edge passes from `from` going `distance` the way `turn` says.
void AppendCorners(PlaneRing& ring, PlaneBox box, double from, double distance, int turn) {
  std::array<std::pair<double, int>, 4> corners;
  for (int corner = 0; corner < 4; ++corner)
    corners[static_cast<std::size_t>(corner)] = {Ahead(from, corner, turn), corner};
  std::sort(corners.begin(), corners.end());
  for (const auto& [ahead, corner] : corners)
    if (ahead > 0 && ahead < distance) ring.push_back(Corner(box, corner));
}

// The runs joined into rings along the box's edge, walked the way `walk`
// says; a piece that does not turn the ring's way (`turn`) encloses nothing,
// as a run that lies along the edge gives.
std::vector<PlaneRing> JoinedAlongEdge(const std::vector<Run>& runs, PlaneBox box, int walk, int turn) {
  std::vector<double> starts, ends;
  for (const Run& run : runs) {
    starts.push_back(AlongEdge(run.Points.front(), box));
    ends.push_back(AlongEdge(run.Points.back(), box));
  }
  std::vector<PlaneRing> rings;
  std::vector<bool> used(runs.size(), false);
  for (std::size_t first = 0; first < runs.size(); ++first) {
    if (used[first]) continue;
    PlaneRing ring;
    for (std::size_t run = first;;) {
      used[run] = true;
      ring.insert(ring.end(), runs[run].Points.begin(), runs[run].Points.end());
      std::size_t next = first;
      double nearest = std::numeric_limits<double>::infinity();
      for (std::size_t k = 0; k < runs.size(); ++k) {
        if (used[k] && k != first) continue;
        const double ahead = Ahead(ends[run], starts[k], walk);
        if (ahead < nearest) {
          nearest = ahead;
          next = k;
        }
      }
      AppendCorners(ring, box, ends[run], nearest, walk);
      if (next == first) break;
      run = next;
    }
    if (ring.size() >= 3 && TurnedArea(ring) * turn > 0) rings.push_back(std::move(ring));
  }
  return rings;
}

PlaneRing BoxRing(PlaneBox box, int turn) {
  PlaneRing ring;
  for (int corner = 0; corner < 4; ++corner) ring.push_back(Corner(box, turn > 0 ? corner : 3 - corner));
  return ring;
}

}  // namespace

std::vector<PlaneRing> ClipRing(const PlaneRing& ring, PlaneBox box, BoxSide side) {
  const double area = ring.size() >= 3 ? TurnedArea(ring) : 0;
  if (area == 0) return {};
  if (!(box.Left < box.Right && box.Top < box.Bottom))
    return side == BoxSide::Inside ? std::vector<PlaneRing>{} : std::vector<PlaneRing>{ring};
  const int turn = area > 0 ? 1 : -1;
  const std::vector<Run> runs = RunsOnSide(ring, ring.size(), box, side);
  // One run from the first point round to it again: the ring never left the side.
  if (runs.size() == 1 && runs.front().FromFirstPoint && Same(runs.front().Points.back(), ring.front())) return {ring};
  if (runs.empty()) {
    const bool holdsBox = Encloses(ring, {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
    if (side == BoxSide::Inside)
      return holdsBox ? std::vector<PlaneRing>{BoxRing(box, turn)} : std::vector<PlaneRing>{};
    return {};
  }
  // Inside the box its edge is walked the way the ring turns, outside it
  // the other way.
  return JoinedAlongEdge(runs, box, side == BoxSide::Inside ? turn : -turn, turn);
}

std::vector<std::vector<PlanePoint>> ClipLine(const std::vector<PlanePoint>& line, PlaneBox box, BoxSide side) {
  std::vector<std::vector<PlanePoint>> pieces;
  if (line.size() < 2) return pieces;
  for (Run& run : RunsOnSide(line, line.size() - 1, box, side)) pieces.push_back(std::move(run.Points));
  return pieces;
}
