/*
 * Keeps a hash table of cells, each slot heading a chain of points linked through next_. Start
 * must come before Add or a look-up; its new stamp empties old slots without clearing them.
 */
#include "spatial_grid.hpp"

void PointGrid::Start(double cellSize, std::size_t expected) {
  // A power of two, so that mask_ can wrap the probes, and at least twice the expected points, so
  // that free slots end them: 100 gives 256.
  std::size_t capacity = 16;
  while (capacity < 2 * expected) capacity *= 2;
  if (capacity > slots_.size()) {
    slots_.assign(capacity, Slot{});
    stamp_ = 0;
  }
  mask_ = slots_.size() - 1;
  ++stamp_;
  numbers_.clear();
  next_.clear();
  cellSize_ = cellSize;
}

void PointGrid::Add(std::uint32_t number, PlanePoint at) {
  const auto index = static_cast<std::int32_t>(numbers_.size());
  numbers_.push_back(number);
  const std::uint64_t key = Key(Cell(at.X), Cell(at.Y));
  std::size_t slot = Hash(key);
  while (slots_[slot].Stamp == stamp_ && slots_[slot].Key != key) slot = (slot + 1) & mask_;
  if (slots_[slot].Stamp != stamp_) slots_[slot] = {key, -1, stamp_};
  next_.push_back(slots_[slot].First);
  slots_[slot].First = index;
}

std::int32_t PointGrid::First(std::uint64_t key) const {
  for (std::size_t slot = Hash(key); slots_[slot].Stamp == stamp_; slot = (slot + 1) & mask_)
    if (slots_[slot].Key == key) return slots_[slot].First;
  return -1;
}
