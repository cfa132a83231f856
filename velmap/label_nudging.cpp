#include "label_nudging.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

constexpr double kGap = 5;         // between the dot and its label
constexpr double kDotSize = 8;     // a dot, as a square that labels keep clear of
constexpr double kCellSize = 16;   // of the grid that finds a label's neighbours

struct Box {
  double left, top, right, bottom;
};

double OverlapArea(const Box& a, const Box& b) {
  const double width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const double height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The placed dots and labels, filed by every grid cell that they touch.
struct PlacedLabels {
  std::vector<Box> boxes;
  std::vector<std::uint32_t> lastQuery;  // of each box: the query that counted it last
  std::uint32_t query = 0;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;

  static std::uint64_t CellKey(long column, long row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(column)) << 32) |
           static_cast<std::uint32_t>(row);
  }

  template <typename Visit>
  void ForEachCell(const Box& box, Visit visit) const {
    for (long column = std::lround(std::floor(box.left / kCellSize));
         column <= std::lround(std::floor(box.right / kCellSize)); ++column)
      for (long row = std::lround(std::floor(box.top / kCellSize));
           row <= std::lround(std::floor(box.bottom / kCellSize)); ++row)
        visit(CellKey(column, row));
  }

  // The area that the box shares with the placed boxes, each counted once;
  // the count stops early once it exceeds `enough`.
  double Overlap(const Box& box, double enough) {
    ++query;
    double total = 0;
    ForEachCell(box, [&](std::uint64_t key) {
      if (total > enough) return;
      const auto found = cells.find(key);
      if (found == cells.end()) return;
      for (std::uint32_t other : found->second) {
        if (lastQuery[other] == query) continue;
        lastQuery[other] = query;
        total += OverlapArea(box, boxes[other]);
      }
    });
    return total;
  }

  void Add(const Box& box) {
    const auto number = static_cast<std::uint32_t>(boxes.size());
    boxes.push_back(box);
    lastQuery.push_back(0);
    ForEachCell(box, [&](std::uint64_t key) { cells[key].push_back(number); });
  }
};

// Spots around the dot, nearest first: right, left, above, below, then the
// same a little further up and down.
std::vector<PlanePoint> CandidateCorners(const LabelRequest& label, double height) {
  const double x = label.dot.x;
  const double y = label.dot.y;
  const double right = x + kGap;
  const double left = x - kGap - label.width;
  const double centred = x - label.width / 2;
  const double middle = y - height / 2;
  std::vector<PlanePoint> corners = {
      {right, middle}, {left, middle}, {centred, y - kGap - height}, {centred, y + kGap},
  };
  for (double shift : {height * 0.75, height * 1.5}) {
    corners.push_back({right, middle - shift});
    corners.push_back({right, middle + shift});
    corners.push_back({left, middle - shift});
    corners.push_back({left, middle + shift});
  }
  return corners;
}

}  // namespace

std::vector<LabelSpot> NudgeLabels(const std::vector<LabelRequest>& labels, double height) {
  PlacedLabels placed;
  for (const LabelRequest& label : labels)
    placed.Add({label.dot.x - kDotSize / 2, label.dot.y - kDotSize / 2, label.dot.x + kDotSize / 2,
                label.dot.y + kDotSize / 2});
  std::vector<LabelSpot> spots;
  spots.reserve(labels.size());
  for (const LabelRequest& label : labels) {
    PlanePoint best{};
    double bestOverlap = -1;
    for (const PlanePoint& corner : CandidateCorners(label, height)) {
      const double overlap = placed.Overlap({corner.x, corner.y, corner.x + label.width, corner.y + height},
                                            bestOverlap < 0 ? HUGE_VAL : bestOverlap);
      if (bestOverlap < 0 || overlap < bestOverlap) {
        best = corner;
        bestOverlap = overlap;
      }
      if (overlap == 0) break;
    }
    const bool crowded = bestOverlap > 0;
    if (!crowded) placed.Add({best.x, best.y, best.x + label.width, best.y + height});
    spots.push_back({best, crowded});
  }
  return spots;
}
