/*
 * Finds the zoom of each label by walking the steps from 1 upwards. At each step the labels shown
 * so far are filed again at their new places, then the waiting ones are tried in order of priority
 * against all that are filed. A label that fits gets this step's zoom and moves to the shown list
 * for good; the rest wait for the next step. One ShownLabels table serves all steps, so Start has
 * to come before a step's first Add or Overlaps.
 */
#include "label_zoom.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Two steps double the zoom.
constexpr double kLabelZoomStep = 1.4142135623730951;

struct Box {
  double left, top, right, bottom;
};

// The shown labels of one zoom step, each filed by the cell of its box's
// top-left corner. A cell is as wide as the widest label and as high as a
// label, so the boxes that can meet a box lie in the 3 by 3 cells about its
// corner; and since shown labels never overlap, a cell holds only a few.
class ShownLabels {
 public:
  // The capacity is a power of two, so that `& mask_` can wrap an index, and at least twice the
  // number of labels, so that a probe always meets a free slot and ends. For 20 labels it grows
  // from 16 over 32 to 64.
  explicit ShownLabels(std::size_t most) {
    std::size_t capacity = 16;
    while (capacity < 2 * most) capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
  }

  // Raising the stamp frees every slot at once, without a pass over the table. Slots start with
  // stamp 0 and the first step has stamp 1, so a new table counts as empty.
  void Start(double cellWidth, double cellHeight) {
    ++stamp_;
    boxes_.clear();
    next_.clear();
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
  }

  // The comparisons are strict: boxes that only share an edge do not overlap.
  bool Overlaps(const Box& box, LabelZoomWork* work) const {
    const std::int64_t column = Column(box.left), row = Row(box.top);
    for (std::int64_t c = column - 1; c <= column + 1; ++c)
      for (std::int64_t r = row - 1; r <= row + 1; ++r) {
        const Slot* slot = Find(Key(c, r));
        if (slot == nullptr) continue;
        for (std::int32_t other = slot->first; other >= 0; other = next_[static_cast<std::size_t>(other)]) {
          if (work != nullptr) ++work->comparisons;
          const Box& b = boxes_[static_cast<std::size_t>(other)];
          if (box.left < b.right && b.left < box.right && box.top < b.bottom && b.top < box.bottom) return true;
        }
      }
    return false;
  }

  // Files the box without testing it. The probe ends at the slot of the box's cell or at one left
  // from an earlier step, which is taken over with an empty list; the box then becomes the head of
  // the list.
  void Add(const Box& box) {
    const auto number = static_cast<std::int32_t>(boxes_.size());
    boxes_.push_back(box);
    const std::uint64_t key = Key(Column(box.left), Row(box.top));
    std::size_t at = Hash(key);
    while (slots_[at].stamp == stamp_ && slots_[at].key != key) at = (at + 1) & mask_;
    Slot& slot = slots_[at];
    if (slot.stamp != stamp_) slot = {key, -1, stamp_};
    next_.push_back(slot.first);
    slot.first = number;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::int32_t first = -1;
    std::uint32_t stamp = 0;  // the slot is in use in the step of this stamp
  };

  // Rounds down, not towards zero: with cells 10 wide, x = -5 lies in column -1, where a plain
  // cast would put it into column 0.
  std::int64_t Column(double x) const { return static_cast<std::int64_t>(std::floor(x / cellWidth_)); }
  std::int64_t Row(double y) const { return static_cast<std::int64_t>(std::floor(y / cellHeight_)); }
  static std::uint64_t Key(std::int64_t column, std::int64_t row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(column)) << 32) | static_cast<std::uint32_t>(row);
  }
  std::size_t Hash(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask_;
  }
  // A slot with an old stamp ends the search. That is enough because nothing is removed during a
  // step, so no gap can open before a key.
  const Slot* Find(std::uint64_t key) const {
    for (std::size_t at = Hash(key); slots_[at].stamp == stamp_; at = (at + 1) & mask_)
      if (slots_[at].key == key) return &slots_[at];
    return nullptr;
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::uint32_t stamp_ = 0;
  std::vector<Box> boxes_;
  // Of each box, the one filed before it in the same cell, or -1.
  std::vector<std::int32_t> next_;
  double cellWidth_ = 1, cellHeight_ = 1;
};

// Only the dot's place is scaled. A dot at (100, 50) with zoom 2, gap 5, width 40 and height 12
// gives a box from 180 to 220 across and from 105 to 117 down.
Box BoxAt(const ZoomLabel& label, double zoom, LabelGeometry geometry) {
  const double x = label.dot.x * zoom, y = label.dot.y * zoom + geometry.gap;
  return {x - label.width / 2, y, x + label.width / 2, y + geometry.height};
}

}  // namespace

std::vector<double> LabelZoomSteps(double maxZoom) {
  // The factor 0.999 keeps out a step that all but equals `maxZoom`. For 4 the steps are 1, 1.41,
  // 2, 2.83 and 4; for 1 or less there is just the 1.
  std::vector<double> steps{1};
  while (steps.back() * kLabelZoomStep < maxZoom * 0.999) steps.push_back(steps.back() * kLabelZoomStep);
  if (maxZoom > steps.back()) steps.push_back(maxZoom);
  return steps;
}

std::vector<double> LabelZooms(const std::vector<ZoomLabel>& labels, const std::vector<std::size_t>& priority,
                               LabelGeometry geometry, double maxZoom, LabelZoomWork* work) {
  std::vector<double> zooms(labels.size(), kNeverShown);
  // Starts at 1 so that the cells have a width even if no label has one.
  double widest = 1;
  for (const ZoomLabel& label : labels) widest = std::max(widest, label.width);
  ShownLabels shown(labels.size());
  std::vector<std::size_t> shownSoFar, waiting = priority;  // both in priority order
  std::vector<std::size_t> stillWaiting;
  for (const double zoom : LabelZoomSteps(maxZoom)) {
    shown.Start(widest, geometry.height);
    // These need no test, as they were apart at a smaller zoom. Being filed first, they also keep
    // their place against a label of higher priority that joins later because of its `fromZoom`.
    for (std::size_t i : shownSoFar) shown.Add(BoxAt(labels[i], zoom, geometry));
    stillWaiting.clear();
    for (std::size_t i : waiting) {
      // The small allowance lets a step count that falls short of `fromZoom` only by rounding.
      if (labels[i].fromZoom > zoom * 1.000001) {
        stillWaiting.push_back(i);
        continue;
      }
      if (work != nullptr) ++work->tests;
      const Box box = BoxAt(labels[i], zoom, geometry);
      if (shown.Overlaps(box, work)) {
        stillWaiting.push_back(i);
        continue;
      }
      // Filed at once, so that the labels after it in this same step keep clear of it.
      shown.Add(box);
      shownSoFar.push_back(i);
      zooms[i] = zoom;
    }
    waiting.swap(stillWaiting);
  }
  return zooms;
}
